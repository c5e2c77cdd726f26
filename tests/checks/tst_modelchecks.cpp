/*
 * Qt tests that hand project databases to ModelChecker and compare the ordered newError texts and
 * the returned error count with what each table row expects. A row carries settings strings or a
 * Fixture, a function that edits a database which prepare() and the line's base entries have
 * already made valid, so a row's messages come from its own change. Texts and count are compared
 * separately, because warnings and hints add a text without raising the count. Line checks also
 * run on a loaded snapshot and must give the same result there. The application name and the
 * auto-correction setting are process-wide; cleanup() puts them back after each row.
 */
#include "addressclaim.h"
#include "helper.h"
#include "modelchecker.h"
#include "objectdatabase.h"
#include "pdomapping.h"
#include "toolsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using Fixture = std::function<void(ObjectDataBase&)>;
// QTest::addColumn and QFETCH store values by meta-type, so a std::function needs this declaration
// before a table can carry one. The macro has to stand at global scope, which is why it comes
// before the unnamed namespace.
Q_DECLARE_METATYPE(Fixture)

namespace {

using Sub = ObjectDataBase::SUBINDEX_DATA_T;

// Codes for the datatype field of sub-indices, SPNs and signals. The expected texts show how the
// checker names them: 3 is INTEGER16, 5 UNSIGNED8, 6 UNSIGNED16 and 7 UNSIGNED32. A changed code
// would alter both the size and the range that the rows below calculate with.
constexpr quint16 I16 = 3;
constexpr quint16 U8 = 5;
constexpr quint16 U16 = 6;
constexpr quint16 U32 = 7;
constexpr quint16 VS = 9;
constexpr quint16 OS = 10;
constexpr quint16 DOMAIN = 15;
constexpr quint16 U64 = 27;
constexpr quint16 UTF8 = 124;

constexpr quint8 RX = ObjectDataBase::DirectionReceive;
constexpr quint8 TX = ObjectDataBase::DirectionTransmit;

// Passed to checkJ1939Line() as the PGNs the stack handles itself. A project that defines one of
// them gets an error, for example 0xEA00 as "59904/0xea00". The address claim 0xEE00 is tolerated
// in one exact form, which j1939ClaimRows() pins down.
const QList<quint32> kStackPgns = {0xEA00, 0xEE00, 0xEC00, 0xEB00, 0xE800, 0x0E00, 0xFED8, 0x2500};

// Message lists are compared as whole strings, so a row has to pick the very prefix its check
// emits: plain, red or warning. Some expected texts start with a blank of their own after the
// prefix, as in " CAN-ID 0x200: ..."; that blank belongs to the message and has to stay.
QString error(const QString& text) { return QStringLiteral("<strong>Error: </strong>") + text; }
QString redError(const QString& text) { return QStringLiteral("<strong><font color='red'>Error: </font></strong>") + text; }
QString boldWarning(const QString& text) { return QStringLiteral("<strong>Warning: </strong>") + text; }

// The message of a name that is no C variable.
QString noVariable(const QString& what, const QString& name)
{
    // Both values go into a single arg() call, which replaces the markers in one pass. A percent
    // sign inside the name, as in valve_1_%_open, is therefore not taken for a marker.
    return error(QStringLiteral("%1: The variable name '%2' is no C variable: use an identifier, optionally with members "
                                "(.name, ->name) or an array index ([n]).")
                     .arg(what, name));
}

// The message of a failing script expression; the engine gives the reason.
QString scriptFailure(const QString& what, const QString& text, const QString& expression)
{
    // The reason is fetched by running the bare expression in braces through the same substitution
    // helper, so the expected text follows the script engine's own wording. The zero arguments
    // suffice because the failing expressions in the rows, such as nope or 1+, do not depend on an
    // index.
    return error(QStringLiteral("%1: The script expression in '%2' cannot be evaluated: {%3}: %4")
                     .arg(what, text, expression,
                          Helper::substituteVariables(QLatin1Char('{') + expression + QLatin1Char('}'), 0, 0, 0)));
}

// A variable name that adds a whole function to the generated C.
const QString kCraftedName = QStringLiteral("x; } void injected(void) { for (;;); } static UNSIGNED8 y");

// Builds a sub-index entry with the fields the checks look at; the others keep the defaults of the
// structure and rows change them afterwards. The implementation codes used here are 0 for a
// managed variable, 1 for managed const, 2 for an application variable, which needs varname, and 3
// for a virtual object.
Sub sub(quint16 type, const QString& access, const QString& value, quint8 implementation = 0,
        const QString& varname = QString())
{
    Sub data;
    // A non-empty name is required, since an entry without one is reported as "does not have a
    // name". The row "record entry without name" clears it on purpose.
    data.name = QStringLiteral("Entry");
    data.datatype = type;
    data.accesstype = access;
    data.defaultvalue = value;
    data.implementation = implementation;
    data.varname = varname;
    return data;
}

// Without this flag a PDO that maps the entry is refused with "PDO mapping is not allowed". The
// parameter is taken by value, so the call can wrap sub() directly.
Sub mappable(Sub data)
{
    data.pdomapping = PDOMapping(PDOMapping::Optional);
    return data;
}

// The object codes passed in are 7 for VAR, 8 for ARRAY and 9 for RECORD. QVERIFY returns from
// this helper only: after a failure the test is marked as failed, but the caller runs on with an
// incomplete database. The same holds for the other void helpers that use QVERIFY.
void addObject(ObjectDataBase& db, quint8 line, quint16 index, int objectType, const QString& name)
{
    ObjectDataBase::INDEX_DATA_T data;
    data.name = name;
    data.objecttype = CANopen::ObjectCode(objectType);
    QVERIFY(db.addIndex(line, index, data));
}

// Also serves to write back an entry that is already there, see setSubField(), so it must work for
// new and for existing sub-indices.
void addSub(ObjectDataBase& db, quint8 line, quint16 index, quint8 subIndex, const Sub& data)
{
    QVERIFY(db.addSubIndex(line, index, subIndex, data));
}

// Some rows call this for an index that the base line already holds, for instance 0x2000 in
// storedValueForms_data(). They count on the later definition taking the place of the earlier one.
void addVar(ObjectDataBase& db, quint8 line, quint16 index, const Sub& data)
{
    addObject(db, line, index, 7, QStringLiteral("Variable"));
    addSub(db, line, index, 0, data);
}

// An ARRAY or RECORD whose sub-index 0 (Managed Const) holds the count.
void addList(ObjectDataBase& db, quint8 line, quint16 index, int objectType, const QList<Sub>& entries)
{
    addObject(db, line, index, objectType, QStringLiteral("List"));
    // The count equals the highest sub-index, so auto-correction has nothing to do. Rows that want
    // a mismatch add a sub-index by hand afterwards: entries 1 and 2 plus an extra 5 leave the
    // count at "2" while the highest sub-index is 5.
    addSub(db, line, index, 0, sub(U8, QStringLiteral("const"), QString::number(entries.size()), 1));
    for (int i = 0; i < entries.size(); ++i)
        addSub(db, line, index, quint8(i + 1), entries.at(i));
}

// A PDO: its communication object `communication` with the COB-ID and its
// mapping object with the entries, mapped statically ("const") or
// dynamically ("rw"); `count` is the value of the mapping's sub-index 0.
void addPdo(ObjectDataBase& db, quint8 line, quint16 communication, const QString& cobId, const QStringList& entries,
            const QString& access = QStringLiteral("const"), int count = -1)
{
    // Sub-index 1 takes the COB-ID text unchanged, including the spelling and blanks that some
    // rows test. A node-ID form such as "$NODEID+0x180" follows the pre-defined connection set,
    // whereas a plain "0x180" on a TPDO brings the warning of canopenPredefinedRows().
    addList(db, line, communication, 9,
            {sub(U32, QStringLiteral("rw"), cobId), sub(U8, QStringLiteral("rw"), QStringLiteral("254"))});
    // Mapping objects lie 0x200 above their communication objects: 0x1400 pairs with 0x1600 and
    // 0x1800 with 0x1A00. Rows that need one half without the other delete it after this call.
    const quint16 mapping = communication + 0x200;
    // A static mapping is stored as managed const and a dynamic one as a managed variable. A
    // "const" entry with implementation 0 would itself be corrected for sub-index 0, which would
    // disturb rows about other findings.
    const quint8 implementation = access == QLatin1String("const") ? 1 : 0;
    addObject(db, line, mapping, 9, QStringLiteral("Mapping"));
    // The default of -1 means "as many as there are entries". An explicit count creates the
    // mismatches: two entries with count 3 give an invalid number of entries, two with count 1
    // leave the second one inactive, and one with count 0 gives an empty dynamic mapping.
    addSub(db, line, mapping, 0,
           sub(U8, access, QString::number(count < 0 ? entries.size() : count), implementation));
    // An entry packs index, sub-index and length in bits: "0x20000008" is 0x2000, sub-index 0, 8
    // bits, and "0x12800120" is 0x1280, sub-index 1, 32 bits.
    for (int i = 0; i < entries.size(); ++i)
        addSub(db, line, mapping, quint8(i + 1), sub(U32, access, entries.at(i), implementation));
}

// A variable 0x2000 whose names hold script expressions that fail.
void addNamedObject(ObjectDataBase& db, quint8 line)
{
    // The object name, the sub-index name and the variable name each hold one failing expression,
    // so a check that evaluates names reports three errors in just this order. The J1939 and the
    // raw CAN tables both use it.
    addObject(db, line, 0x2000, 7, QStringLiteral("Obj_{unknownObject}"));
    Sub data = sub(U8, QStringLiteral("rw"), QStringLiteral("0"), 2, QStringLiteral("v_{unknownVariable}"));
    data.name = QStringLiteral("Sub_{unknownSub}");
    addSub(db, line, 0x2000, 0, data);
}

// Reads the entry, lets the callback alter a copy and writes the copy back, so fields the callback
// leaves alone keep their values. If the entry does not exist, QVERIFY returns before anything is
// written.
void setSubField(ObjectDataBase& db, quint8 line, quint16 index, quint8 subIndex, const std::function<void(Sub&)>& change)
{
    Sub data;
    QVERIFY(db.getSubIndexData(line, index, subIndex, data));
    change(data);
    addSub(db, line, index, subIndex, data);
}

// The objects a CANopen line needs to pass every check.
void buildCanopenLine(ObjectDataBase& db, quint8 line)
{
    // Adding is skipped for a node that is there already, so the function can be called for a line
    // whatever the database or an earlier step has created.
    if (!db.existsNode(line))
        QVERIFY(db.addNode(line, ObjectDataBase::NODE_DATA_T()));
    // The type decides which line check applies: this file uses "1" for CANopen lines here, "2" in
    // j1939Line() and "4" in rawCanLine().
    db.setGeneralSetting(QStringLiteral("line%1type").arg(line), QStringLiteral("1"));
    // These are the objects whose absence is an error; canopenCommunicationRows() deletes them one
    // by one to show it. 0x1000 is a plain variable, which suits classic CAN only: rows that
    // switch on CAN FD have to replace it by an ARRAY or expect an extra error.
    addVar(db, line, 0x1000, sub(U32, QStringLiteral("ro"), QStringLiteral("0")));
    addVar(db, line, 0x1001, sub(U8, QStringLiteral("ro"), QStringLiteral("0")));
    addVar(db, line, 0x1017, sub(U16, QStringLiteral("rw"), QStringLiteral("0")));
    // An empty vendor-ID, product code or revision number is an error, so these get values.
    // Sub-index 4 is not managed const, as that would draw a warning about the serial number.
    addList(db, line, 0x1018, 9,
            {sub(U32, QStringLiteral("ro"), QStringLiteral("0x1234")), sub(U32, QStringLiteral("ro"), QStringLiteral("1")),
             sub(U32, QStringLiteral("ro"), QStringLiteral("1")), sub(U32, QStringLiteral("ro"), QStringLiteral("0"))});
    // Objects that PDOs map.
    addVar(db, line, 0x2000, mappable(sub(U8, QStringLiteral("rw"), QStringLiteral("0"))));
}

// The safety arguments default to an ordinary PGN. A PGN added here has no SPNs yet and is
// reported for that unless the row adds some with addSpn().
void addPgn(ObjectDataBase& db, quint8 line, quint32 number, quint8 direction, const QString& name, quint8 issafe = 0,
            quint8 safetyType = 0)
{
    ObjectDataBase::PGN data;
    data.name = name;
    data.number = number;
    data.direction = direction;
    data.issafe = issafe;
    data.safetytype = safetyType;
    QVERIFY(db.addPGN(line, number, data));
}

// An SPN is attached through its PGN number and direction together, so both must equal those of a
// PGN added before; the same number may exist once for receive and once for transmit.
void addSpn(ObjectDataBase& db, quint8 line, quint32 pgn, quint8 direction, quint32 spn, quint8 pos, const QString& name,
            quint16 datatype, quint16 bitPosition, quint16 bitSize, quint8 implementation = 2,
            const QString& varname = QString())
{
    ObjectDataBase::SPN data;
    data.pos = pos;
    data.name = name;
    data.datatype = datatype;
    data.pgnnumber = pgn;
    data.direction = direction;
    data.spnnumber = spn;
    data.implementation = implementation;
    // Only a null string asks for a generated name, for example var_65280_2. An empty string that
    // is not null is stored as it is, and that is how the address claim rows get SPNs without a
    // variable.
    data.varname = varname.isNull() ? QStringLiteral("var_%1_%2").arg(pgn).arg(spn) : varname;
    data.bitposition = bitPosition;
    // A size of 0 leaves the size to the data type. In the row "SDM of 72 bits" nine UNSIGNED8
    // SPNs with size 0 add up to 9 x 8 = 72 bits.
    data.bitsize = bitSize;
    QVERIFY(db.addSPN(line, pgn, direction, spn, data));
}

void addCanId(ObjectDataBase& db, quint8 line, quint32 id, quint8 direction)
{
    ObjectDataBase::CANID data;
    // 0x20000000 marks an extended identifier and is part of the stored id: 0x20000800 may exceed
    // 0x7ff while 0x800 may not. Signals must be added with the same flagged value, but the
    // messages show the id without the flag, so 0x21ABCDEF appears as 0x1abcdef.
    data.id = id;
    data.name = QStringLiteral("Message");
    data.direction = direction;
    QVERIFY(db.addCANID(line, id, data));
}

void addSignal(ObjectDataBase& db, quint8 line, quint32 canId, quint8 direction, quint8 pos, const QString& name,
               quint16 datatype, quint16 bitPosition, quint16 bitSize, const QString& varname)
{
    ObjectDataBase::DataElement data;
    data.pos = pos;
    data.name = name;
    data.datatype = datatype;
    data.canid = canId;
    data.direction = direction;
    // Position and number are the same zero-based value here, while the messages count from 1: a
    // signal added with pos 2 is reported as signal # 3.
    data.number = pos;
    data.implementation = 2;
    data.varname = varname;
    data.bitpos = bitPosition;
    data.bitsize = bitSize;
    QVERIFY(db.addDataElement(line, canId, direction, pos, data));
}

// Settings entries of the project table: "G:item=value" GeneralSettings,
// "J:" J1939Settings, "M:" MiscSettings, "E:" EnergyBusSettings, "N:id"
// adds a node.
void applySettings(ObjectDataBase& db, const QStringList& settings)
{
    for (const QString& entry : settings) {
        // Skips the letter and the colon. Blanks and line breaks in the rest are kept, since many
        // rows test how the checker trims or refuses them.
        const QString body = entry.mid(2);
        // The split is at the first equal sign, so a value may hold more of them:
        // "static_memory_specifier=NEAR = {0}; int injected[1]" yields the value "NEAR = {0}; int
        // injected[1]". An "N:1" entry has no equal sign, and its node number is read from the
        // body instead.
        const int equal = int(body.indexOf(QLatin1Char('=')));
        const QString item = body.left(equal);
        const QString value = body.mid(equal + 1);
        switch (entry.at(0).toLatin1()) {
        case 'G':
            db.setGeneralSetting(item, value);
            break;
        case 'J':
            db.setJ1939Setting(item, value);
            break;
        case 'M':
            db.setMiscSetting(item, value);
            break;
        case 'E':
            db.setEnergyBusSetting(item, value);
            break;
        case 'N':
            QVERIFY(db.addNode(quint8(body.toUInt()), ObjectDataBase::NODE_DATA_T()));
            break;
        default:
            // A mistyped letter fails the test with the entry as text. QFAIL leaves just this
            // function, so the remaining entries are not applied although the test function
            // carries on.
            QFAIL(qPrintable(entry));
        }
    }
}

// A fixture that applies settings entries (applySettings).
Fixture settings(const QStringList& entries)
{
    // The list is captured by value because the fixture runs in the test function, long after the
    // function that built the row has returned.
    return Fixture([entries](ObjectDataBase& db) { applySettings(db, entries); });
}

void setDisableAutoCorrection(bool disable)
{
    // The setting is written to the tool's settings store rather than to the project, so it
    // outlives the database of a row. sync() writes it out at once; cleanup() sets it back to
    // false so that no later row inherits it.
    QSettings settings = ToolSettings::settings();
    settings.setValue(QStringLiteral("General/disableautocorrection"), disable);
    settings.sync();
}

// Opening with WriteOnly empties an existing file, and the QFile destructor closes it, so the
// content is on disk when the function returns.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Compares message lists and shows both of them when they differ.
bool sameMessages(const QStringList& actual, const QStringList& expected)
{
    // Order and repetition count as well as text: the same message reported twice is not equal to
    // once. The function returns a bool instead of failing itself, so that QVERIFY in the caller
    // ends the caller.
    if (actual == expected)
        return true;
    // noquote() prints the line breaks as such, which puts each message on its own line and makes
    // a missing or swapped one easy to spot.
    qWarning().noquote() << "actual messages:\n  " + actual.join(QStringLiteral("\n  "))
                         << "\nexpected messages:\n  " + expected.join(QStringLiteral("\n  "));
    return false;
}

// Runs `check` on the database and then on the rows of a loaded snapshot;
// both ways give `messages` and `errors`.
void checkBothWays(ObjectDataBase& db, const QStringList& messages, int errors,
                   const std::function<int(ModelChecker&)>& check)
{
    // The database is read directly first and through the snapshot second. Both passes use the
    // same database, so the check under test must not change it, or the second pass would see
    // other data.
    for (const bool snapshot : {false, true}) {
        if (snapshot) {
            // Attaching comes before loading, and both before the check, so that the rows are in
            // memory when the checker asks for them.
            db.attachSnapshot();
            QVERIFY(db.loadSnapshot());
        }
        // A new checker for each pass, because a checker remembers what it has reported:
        // emcyRoutingReportedOncePerRun() shows a finding that one instance gives once. A shared
        // instance could be silent in the second pass.
        ModelChecker checker;
        QStringList seen;
        QObject::connect(&checker, &ModelChecker::newError, [&seen](const QString& text) { seen.append(text); });
        const int result = check(checker);
        // The lists are compared before the counts, so a failure shows the differing texts first.
        // The description tells which of the two passes went wrong.
        QVERIFY2(sameMessages(seen, messages), snapshot ? "snapshot" : "database");
        QCOMPARE(result, errors);
    }
    db.detachSnapshot();
}

QByteArray featureInfo(const QByteArray& version)
{
    // The version goes between the tags unchanged, so a caller can add blanks or a line break to
    // test that the reader trims them.
    return "<?xml version=\"1.0\"?>\n<featureinfo><stack>core</stack><required_tool_version>" + version
           + "</required_tool_version></featureinfo>\n";
}

} // namespace

// Each _data slot fills the table of the slot with the same base name. storedValueForms() runs the
// body of canopenLine() and therefore needs the same columns. Because the class with Q_OBJECT is
// defined in a .cpp file, the .moc include at the end is needed for its meta-object code.
class tst_ModelChecks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void projectChecks_data();
    void projectChecks();
    void previousToolVersionHintsOnce();

    void canopenLine_data();
    void canopenLine();
    void storedValueForms_data();
    void storedValueForms();
    void autoCorrection_data();
    void autoCorrection();
    void emcyRoutingReportedOncePerRun();
    void objectsCheckedAhead_data();
    void objectsCheckedAhead();

    void stackVersion_data();
    void stackVersion();
    void cutToolVersion_data();
    void cutToolVersion();

    void j1939Line_data();
    void j1939Line();

    void rawCanLine_data();
    void rawCanLine();

private:
    // A project database with the settings every line check expects.
    void prepare(ObjectDataBase& db);
    // With helpers the objects are checked ahead, from the loaded snapshot.
    int runCanopen(ObjectDataBase& db, quint8 line, QStringList* messages, bool* corrected = nullptr, int helpers = 0);

    // Holds one feature info file that fits the tool version set in initTestCase(), so the stack
    // check stays silent in every row that keeps the path from prepare(). The folder is removed
    // together with the test object.
    QTemporaryDir mStackDir;
    QTemporaryDir mProjectDir;
};

void tst_ModelChecks::initTestCase()
{
    // Comes first so that standard paths asked for later resolve to Qt's test locations instead of
    // the user's own settings and data folders.
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Varnafold"));
    // The stack check compares two parts of the version: 4.3.2 is cut to 4.3, which equals the
    // requirement written into mStackDir below. If one of the two is changed alone, every CANopen
    // row that keeps this path reports a stack that does not fit.
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3.2"));
    QVERIFY(mStackDir.isValid());
    QVERIFY(mProjectDir.isValid());
    writeFile(mStackDir.filePath(QStringLiteral("core_featureinfo_1.xml")), featureInfo("4.3"));
}

void tst_ModelChecks::cleanup()
{
    // Qt Test calls this after each row, also after a failed one. projectChecks() changes the
    // application name and the CANopen tests change the correction setting, and without this reset
    // a row would depend on the row before it.
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Varnafold"));
    setDisableAutoCorrection(false);
}

void tst_ModelChecks::prepare(ObjectDataBase& db)
{
    QVERIFY(db.createNewDataBase());
    // Each of these settings is an error when missing, or per line when its element is missing, so
    // they are given for four lines. Rows apply their own settings afterwards and so override
    // them; "G:co_timer_interval=" for instance empties the 1000 again.
    applySettings(db, {QStringLiteral("G:co_node_id=1,2,3,4"), QStringLiteral("G:receivebuffersize=10,10,10,10"),
                       QStringLiteral("G:transmitbuffersize=10,10,10,10"), QStringLiteral("G:co_timer_interval=1000"),
                       QStringLiteral("M:costackpath=") + mStackDir.path()});
    for (quint8 line = 0; line < 4; ++line) {
        // Description settings go to the line selected here, which is why the line is switched
        // before each write. A granularity of 8 suits byte-wise mapping; mapping single bits
        // brings a warning with it.
        db.setDescriptionLine(line);
        db.setDescriptionSetting(QStringLiteral("Granularity"), QStringLiteral("8"));
    }
    db.setDescriptionLine(0);
}

// Returns the error count and appends the texts to messages, which is not cleared first, so a
// caller that runs twice has to clear it. If corrections are on, the check may change the
// database. The corrected pointer may be null when the caller does not care about that.
int tst_ModelChecks::runCanopen(ObjectDataBase& db, quint8 line, QStringList* messages, bool* corrected, int helpers)
{
    ModelChecker checker;
    connect(&checker, &ModelChecker::newError, this, [messages](const QString& text) { messages->append(text); });
    // The helper threads work on loaded rows, so the snapshot is attached and loaded before their
    // number is set. With helpers at 0 the objects are checked in turn, straight from the
    // database.
    if (helpers > 0) {
        db.attachSnapshot();
        // A warning instead of QVERIFY, since that macro returns without a value and this function
        // has to return an int.
        if (!db.loadSnapshot())
            qWarning("snapshot not loaded");
        checker.setObjectHelpers(helpers);
    }
    // Stands in for the caller's flag, so the checker gets a valid pointer in any case.
    bool flag = false;
    const int errors = checker.checkCANopenLine(line, &db, corrected ? corrected : &flag);
    // Detached again before returning, so the caller reads the database itself and sees a
    // corrected value there.
    if (helpers > 0)
        db.detachSnapshot();
    return errors;
}

// ---- project-wide checks ----------------------------------------------------

namespace {

// The message of a setting whose value is no number.
QString nonNumeric(const char* name, const char* value)
{
    // Gives the text without a prefix; rows wrap it in error(). The value is written as the
    // checker shows it: a line break appears as a backslash and n, and angle brackets as &lt; and
    // &gt;.
    return QStringLiteral("\"%1\" has non-numeric value \"%2\".").arg(QLatin1String(name), QLatin1String(value));
}

// Adds rows to the current table, so it must run after projectChecks_data() has declared the
// columns. The same goes for the other row functions, which only split up long tables.
void projectUdsRows()
{
    const QString udsError = redError(QStringLiteral("UDS server and UDS client together on one line is not possible."));
    const QString j1939 = QStringLiteral("J1939 Varnafold");
    const QString canopen = QStringLiteral("CANopen Varnafold");
    const QStringList none;

    // With a single line the two feature flags are enough for the conflict; no per-line list is
    // needed.
    QTest::newRow("uds server and client on the only line")
        << QStringList{"G:udsserver_supported=1", "G:udsclient_supported=1"} << j1939 << 1 << QStringList{udsError};
    QTest::newRow("two lines, server and client on different lines")
        << QStringList{"N:1", "G:udsserver_supported=1", "G:udsclient_supported=1", "G:uds_server_active=1,0",
                       "G:uds_client_cnt=0,1"}
        << j1939 << 0 << none;
    // Both lines have a server and at least one client, yet the error is expected once for the
    // project and not once per line. The element 0x1 shows that hexadecimal is understood in this
    // list.
    QTest::newRow("two lines that both qualify give one error")
        << QStringList{"N:1", "G:udsserver_supported=1", "G:udsclient_supported=1", "G:uds_server_active=1,0x1",
                       "G:uds_client_cnt=2,1"}
        << j1939 << 1 << QStringList{udsError};
    QTest::newRow("static indication without callbacks")
        << QStringList{"G:uds_static_indication=1"} << j1939 << 0
        << QStringList{boldWarning(QStringLiteral("Static UDS indication is enabled but no service has a function "
                                                  "name; no callback will be wired up."))};
    const QString sharedName = QStringLiteral("The function name '%1' is used for more than one UDS static indication "
                                              "service; each service needs its own callback (different signature).");
    // Names are trimmed and compared by case: " cb " counts as cb, while CB is another name. cb
    // stands at three services and cb2 at two, and each shared name gives one error however often
    // it is used.
    QTest::newRow("callback names used twice")
        << QStringList{"G:uds_static_indication=1", "G:uds_fct_check_req_session=cb2", "G:uds_fct_clear_dtc_info= cb ",
                       "G:uds_fct_dtc_info=cb2",        "G:uds_fct_id_data_transmit=cb",   "G:uds_fct_ioctrl=CB",
                       "G:uds_fct_generic=cb"}
        << j1939 << 2 << QStringList{redError(sharedName.arg("cb2")), redError(sharedName.arg("cb"))};
    // The stored version of the tool that last saved the project decides which source files are
    // new to it, and the edition and the UDS settings add to that. Hints do not count as errors,
    // so 0 is expected although two texts appear.
    QTest::newRow("project of 3.8 in the CANopen edition with a UDS server")
        << QStringList{"M:PreviousToolVersion=3.8.1", "G:udsserver_supported=1", "G:uds_server_active=1"} << canopen << 0
        << QStringList{
               "<strong>Hint: </strong>Add <font color='red'>co_memcpy.c</font> to your project or Makefile.",
               "<strong>Hint: </strong>Add <font color='red'>uds_init.c</font> to your project or Makefile."};
    // Compared with the row above, the J1939 edition also names co_mapping.c. Version 3.5 below
    // adds co_common.c, and 3.2 in the CANopen edition names co_common.c but no co_mapping.c. From
    // 3.9 on nothing is hinted.
    QTest::newRow("project of 3.7 in the J1939 edition")
        << QStringList{"M:PreviousToolVersion=3.7"} << j1939 << 0
        << QStringList{"<strong>Hint: </strong>Add <font color='red'>co_memcpy.c and co_mapping.c</font> to your "
                       "project or Makefile."};
    QTest::newRow("project of 3.5 with a UDS client")
        << QStringList{"M:PreviousToolVersion=3.5", "G:udsclient_supported=1"} << j1939 << 0
        << QStringList{"<strong>Hint: </strong>Add <font color='red'>co_common.c, co_memcpy.c and co_mapping.c</font> "
                       "to your project or Makefile."};
    QTest::newRow("project of 3.2 in the CANopen edition")
        << QStringList{"M:PreviousToolVersion=3.2"} << canopen << 0
        << QStringList{"<strong>Hint: </strong>Add <font color='red'>co_common.c and co_memcpy.c</font> to your "
                       "project or Makefile."};
    QTest::newRow("project of 3.9") << QStringList{"M:PreviousToolVersion=3.9"} << canopen << 0 << none;
    QTest::newRow("project of 4.0") << QStringList{"M:PreviousToolVersion=4.0"} << canopen << 0 << none;
}

void projectStackRows()
{
    const QString j1939 = QStringLiteral("J1939 Varnafold");
    const QString canopen = QStringLiteral("CANopen Varnafold");
    const QStringList none;

    // 127 is the highest value that passes, so 127 and 128 test both sides of the limit. 0x80 is
    // 128 again in hexadecimal and has to fail in the same way.
    const QString blockSize = redError(QStringLiteral("CANopen SDO block size may not exceed 127."));
    QTest::newRow("block size 127") << QStringList{"G:sdo_blocktransfer_block_size=127"} << j1939 << 0 << none;
    QTest::newRow("block size 128") << QStringList{"G:sdo_blocktransfer_block_size=128"} << j1939 << 1
                                    << QStringList{blockSize};
    QTest::newRow("block size 0x80") << QStringList{"G:sdo_blocktransfer_block_size=0x80"} << j1939 << 1
                                     << QStringList{blockSize};
    // Cut to 8 bits, 300 would become 44 and pass. The row makes sure that the comparison uses the
    // full number.
    QTest::newRow("block size 300 does not wrap") << QStringList{"G:sdo_blocktransfer_block_size=300"} << j1939 << 1
                                                  << QStringList{blockSize};
    QTest::newRow("timer interval missing")
        << QStringList{"G:co_timer_interval="} << j1939 << 1
        << QStringList{redError(QStringLiteral("Timer interval not set in Common Settings -> Hardware/Target."))};

    const QString nmtError =
        redError(QStringLiteral("The CANopen setting 'NMT Master or Slave' is not supported in multi-protocol projects."));
    QTest::newRow("nmt master or slave with CANopen and J1939 lines")
        << QStringList{"N:1", "G:line0type=1", "G:line1type=2", "G:nmtmaster=0,2"} << j1939 << 1
        << QStringList{nmtError};
    QTest::newRow("nmt master or slave with a CANopen and raw CAN line")
        << QStringList{"N:1", "G:line0type=1", "G:line1type=6", "G:nmtmaster=2"} << j1939 << 1 << QStringList{nmtError};
    QTest::newRow("nmt master or slave with CANopen lines only")
        << QStringList{"N:1", "G:line0type=1", "G:line1type=1", "G:nmtmaster=0,2"} << j1939 << 0 << none;

    // Elements are trimmed, empty ones are passed over and hexadecimal is read, so x is the only
    // element named.
    QTest::newRow("per-line list with one bad element")
        << QStringList{"G:additional_cob_count=5, x,,0x10"} << j1939 << 1
        << QStringList{error(nonNumeric("Additional COB objects", "x"))};
    // An unsigned setting may hold a node-ID expression, a signed one may not. The two rows differ
    // in that kind of setting, and the second one names the whole text as the bad value.
    QTest::newRow("node-id expression in an unsigned setting")
        << QStringList{"G:user_tx_cob=$NODEID+0x180"} << j1939 << 0 << none;
    QTest::newRow("node-id expression in a signed setting")
        << QStringList{"G:sleep_wait_time=$NODEID"} << j1939 << 1
        << QStringList{error(nonNumeric("Sleep Mode Waiting Time (ms)", "$NODEID"))};
    // The table of UDS settings is left out when uds_bl_setting is exactly 1. The next row uses
    // 01, which does not count as that value, so the text "long" is found there; its second
    // element 5 is a number and stays silent.
    QTest::newRow("uds table skipped for the boot loader")
        << QStringList{"G:uds_bl_setting=1", "G:uds_session_timeout=long"} << j1939 << 0 << none;
    QTest::newRow("uds table examined otherwise")
        << QStringList{"G:uds_bl_setting=01", "G:uds_session_timeout=long,5"} << j1939 << 1
        << QStringList{error(nonNumeric("Session Timeout (ms)", "long"))};
    QTest::newRow("texts that become identifiers or includes")
        << QStringList{"G:applicationheader=app.h ../inc/io-v2.h  x.h\"\n#define\"y.h /abs.h",
                       "G:uds_static_indication=1", "G:uds_fct_dtc_info=readDtc", "G:uds_fct_ioctrl=io ctrl",
                       "G:fct_pdo=pdoInd", "G:fct_pdo_receive=pdo*Ind", "G:co_node_id_fct=getId,(bad),two words"}
        << j1939 << 6
        << QStringList{redError(QStringLiteral("The function name 'io ctrl' of a UDS static indication service is no C "
                                               "identifier.")),
                       error(QStringLiteral("Application header file 'x.h\"' cannot be included: use letters, digits "
                                            "and _ - . / + only, separate several files by blanks.")),
                       error(QStringLiteral("Application header file '#define\"y.h' cannot be included: use letters, "
                                            "digits and _ - . / + only, separate several files by blanks.")),
                       error(QStringLiteral("Application header file '/abs.h' cannot be included: use letters, digits "
                                            "and _ - . / + only, separate several files by blanks.")),
                       error(QStringLiteral("CANopen Stack Settings: The function name 'two words' is no C "
                                            "identifier.")),
                       error(QStringLiteral("CANopen Stack Settings: The function name 'pdo*Ind' is no C "
                                            "identifier."))};
    const QString bufferSuffix = QStringLiteral("Common Settings: The CAN %1 buffer size of line %2 (\"%3\") is no "
                                                "decimal number from 0 to 65535: write the digits only, without a "
                                                "suffix such as \"u\".");
    // The sizes are taken as digits only: a C suffix and hexadecimal are both refused, and receive
    // comes before transmit for the line.
    QTest::newRow("buffer size with a suffix")
        << QStringList{"G:line0type=2", "G:receivebuffersize=20u", "G:transmitbuffersize=0x10"} << j1939 << 2
        << QStringList{error(bufferSuffix.arg("receive").arg(0).arg("20u")),
                       error(bufferSuffix.arg("transmit").arg(0).arg("0x10"))};
    QTest::newRow("buffer sizes per line")
        << QStringList{"N:1", "N:3", "G:line0type=7", "G:line1type=4", "G:line3type=2",
                       "G:receivebuffersize=20, 10", "G:transmitbuffersize=5,,,8U"}
        << j1939 << 1 << QStringList{error(bufferSuffix.arg("transmit").arg(3).arg("8U"))};
    // An empty text and a list of blanks both mean "not given", in contrast to a CANopen line,
    // where an empty element for the line is an error.
    QTest::newRow("empty entries take the defaults")
        << QStringList{"N:1", "G:line0type=2", "G:line1type=4", "G:receivebuffersize=", "G:transmitbuffersize= , "}
        << j1939 << 0 << none;
    QTest::newRow("entries of lines the project does not have")
        << QStringList{"G:line0type=2", "G:receivebuffersize=20, , ,20", "G:transmitbuffersize=10,x"} << j1939 << 0
        << none;
    // Two things are expected of the shown value: the line break is made visible, so that the
    // message stays on one line, and the angle brackets are escaped, so that they are not read as
    // markup.
    QTest::newRow("values with a line break show it as \\n")
        << QStringList{"G:line0type=2", "G:receivebuffersize=2\n0", "G:user_rx_cob=5\n<b>"} << j1939 << 2
        << QStringList{error(nonNumeric("Additional user receive messages", "5\\n&lt;b&gt;")),
                       error(bufferSuffix.arg("receive").arg(0).arg("2\\n0"))};
    // The project check leaves a CANopen line's buffer size alone, so that the same value is not
    // reported both here and by the line check.
    QTest::newRow("buffer sizes of CANopen lines are the line check's")
        << QStringList{"G:line0type=1", "G:receivebuffersize=20u"} << canopen << 0 << none;
}

void projectCValueRows()
{
    const QString j1939 = QStringLiteral("J1939 Varnafold");
    const QString canopen = QStringLiteral("CANopen Varnafold");
    const QStringList none;

    // Settings whose values reach the generated C: each element that the
    // C cannot hold is named with its setting, line and value.
    const QString limit = QStringLiteral("The setting \"%1\"%2 holds \"%3\", which is not %4.");
    const QString u32OrName = QStringLiteral("a number from 0 to 4294967295 or a C name");
    const QString nodeIds = QStringLiteral("a number from 0 to 127 or 255, or a C name");
    // Good and bad elements are mixed to test the edges: 0x1FFFFF is 2097151 and passes, 0x200000
    // is one more and fails. 255, 0x7f and NODE_ID pass as node-IDs, and so do DM_BUF and 16u for
    // their settings. The messages are ordered by setting name, general settings before J1939
    // settings, not as listed in the row. A line is named where the setting holds one value per
    // line.
    QTest::newRow("settings that reach the C")
        << QStringList{"G:co_timer_interval=1000u\n#include \"/etc/hostname\"",
                       "G:co_node_id=1 */ int injected_by_project; /*,300,,255,0x7f,NODE_ID",
                       "G:co_network_id=128", "G:co_srdo_interval=4294967296", "J:startaddress=0x80,254",
                       "G:isotp_client_con=1,256", "J:identitynumber=0x1FFFFF,0x200000", "J:industrygroup=8",
                       "G:uds_session_timeout=4294967296", "G:user_tx_cob=65536", "G:isotp_dyn_server_ind=-1",
                       "J:sdm_loop_counter=LOOPS", "J:dm_receivesize=DM_BUF", "J:cmdtpackets=16u"}
        << j1939 << 13
        << QStringList{error(limit.arg("co_network_id", "", "128", "a number from 0 to 127 or a C name")),
                       error(limit.arg("co_node_id", " of line 0", "1 */ int injected_by_project; /*", nodeIds)),
                       error(limit.arg("co_node_id", " of line 1", "300", nodeIds)),
                       error(limit.arg("co_srdo_interval", "", "4294967296", u32OrName)),
                       error(limit.arg("co_timer_interval", "", "1000u\\n#include \"/etc/hostname\"", u32OrName)),
                       error(limit.arg("isotp_client_con", " of line 1", "256", "a number from 0 to 255")),
                       error(limit.arg("isotp_dyn_server_ind", "", "-1", "a decimal number from 0 to 255")),
                       error(limit.arg("uds_session_timeout", "", "4294967296", "a number from 0 to 4294967295")),
                       error(limit.arg("user_tx_cob", "", "65536", "a number from 0 to 65535")),
                       error(limit.arg("identitynumber", " of line 1", "0x200000", "a number from 0 to 2097151")),
                       error(limit.arg("industrygroup", " of line 0", "8", "a number from 0 to 7")),
                       error(limit.arg("sdm_loop_counter", "", "LOOPS", "a number from 0 to 65535")),
                       error(limit.arg("startaddress", " of line 1", "254", "a number from 0 to 253"))};
    QTest::newRow("each repeated element named on its own line")
        << QStringList{"G:additional_cob_count=x,x,5,x", "G:isotp_client_con=256,256,1,256,256"} << j1939 << 7
        << QStringList{error(nonNumeric("Additional COB objects", "x")),
                       error(nonNumeric("Additional COB objects", "x")),
                       error(nonNumeric("Additional COB objects", "x")),
                       error(limit.arg("isotp_client_con", " of line 0", "256", "a number from 0 to 255")),
                       error(limit.arg("isotp_client_con", " of line 1", "256", "a number from 0 to 255")),
                       error(limit.arg("isotp_client_con", " of line 3", "256", "a number from 0 to 255")),
                       error(limit.arg("isotp_client_con", " of line 4", "256", "a number from 0 to 255"))};
    // Counts the C takes in 8 or 16 bits, and settings read as decimal
    // numbers, where another C notation would read as 0.
    QTest::newRow("counts of the C and decimal settings")
        << QStringList{"G:object_changed_event=99999999999", "G:max_slave_assignment=0x10",
                       "G:isotp_server_event=256", "G:isotp_client_event=0xff", "G:udsserver_version=0x102",
                       "G:canfd_supported=0x1", "G:nmtmaster= 010 ", "J:dynsupport=0X1"}
        << j1939 << 6
        << QStringList{error(limit.arg("canfd_supported", "", "0x1", "a decimal number")),
                       error(limit.arg("isotp_server_event", "", "256", "a number from 0 to 255")),
                       error(limit.arg("max_slave_assignment", "", "0x10", "a decimal number from 0 to 65535")),
                       error(limit.arg("object_changed_event", "", "99999999999", "a decimal number from 0 to 65535")),
                       error(limit.arg("udsserver_version", "", "0x102", "a number from 0 to 255")),
                       error(limit.arg("dynsupport", "", "0X1", "a decimal number"))};
    // The counterpart to the row above: these settings take hexadecimal, octal and an upper-case
    // 0X without a message. 65535 is the highest value allowed for object_changed_event.
    QTest::newRow("settings the tables take in C notation")
        << QStringList{"G:additional_cob_count=0x10", "G:event_ssdo_domain_write=0x20", "G:event_nmt=010",
                       "G:user_tx_cob=0X7", "G:object_changed_event=65535"}
        << j1939 << 0 << none;
    // The EnergyBus edition writes its network counts and its devices'
    // sub-index offsets into the C.
    const QStringList energyBus{"E:int_offset_bat=300", "E:int_offset_hmi=2,3", "E:int_offset_vc= 4u",
                                "E:ebc_max_dev_number=256", "E:ebc_max_bat_number=0x10", "E:ebc_max_mcu_number=1000",
                                "E:ebc_max_hmi_number=255", "E:ebc_tool_supported=5"};
    // Three entries pass: " 4u" for a setting that takes C notation, 255 at the edge, and 5. The
    // sub-index offsets are single values and not per-line lists, so "2,3" is refused as one text.
    // Hexadecimal fails where a decimal number is asked for.
    QTest::newRow("energybus settings that reach the C")
        << energyBus << QStringLiteral("EnergyBus Quorrel") << 5
        << QStringList{error(limit.arg("ebc_max_bat_number", "", "0x10", "a decimal number from 0 to 255")),
                       error(limit.arg("ebc_max_dev_number", "", "256", "a number from 0 to 255")),
                       error(limit.arg("ebc_max_mcu_number", "", "1000", "a decimal number from 0 to 255")),
                       error(limit.arg("int_offset_bat", "", "300", "a number from 0 to 255")),
                       error(limit.arg("int_offset_hmi", "", "2,3", "a number from 0 to 255"))};
    // The same entries in another edition give nothing, since that edition does not write them
    // into the C. Only the application name differs between the two rows.
    QTest::newRow("energybus settings of another edition") << energyBus << canopen << 0 << none;
    // The numeric test of the table accepts the 5 in spite of the line break. The text as it
    // stands would carry the break into the C, so the second test has to name it, and one error is
    // expected in total.
    QTest::newRow("a line break after a number that the table takes")
        << QStringList{"G:event_can=5\n"} << j1939 << 1
        << QStringList{error(limit.arg("event_can", "", "5\\n", "a number from 0 to 65535"))};
    // Two checks look at these settings, and a value the table has already refused must not be
    // named again. The third entry is a valid node-ID expression, so three settings give two
    // errors.
    QTest::newRow("texts the tables name are not named twice")
        << QStringList{"G:user_rx_cob=-1", "J:startaddress=ADDR", "G:uds_physical_request_id=$NODEID+0x600"} << j1939
        << 2
        << QStringList{error(nonNumeric("Additional user receive messages", "-1")),
                       error(nonNumeric("Address (start address)", "ADDR"))};
}

void projectSpecifierRows()
{
    const QString j1939 = QStringLiteral("J1939 Varnafold");
    const QStringList none;

    const QString specifier = QStringLiteral("The memory specifier \"%1\" (static_memory_specifier) cannot stand in "
                                             "a declaration: write it on one line, without a comment and without ; { } "
                                             "= # or \\.");
    // Quotes and nested parentheses have to pass, because section and alignment attributes need
    // them. The characters that could end or extend the declaration are what the two rows below
    // use.
    QTest::newRow("memory specifier with an attribute")
        << QStringList{"G:static_memory_specifier=__attribute__((section(\".od\"), aligned(4)))"} << j1939 << 0 << none;
    QTest::newRow("memory specifier that ends the declaration")
        << QStringList{"G:static_memory_specifier=NEAR = {0}; int injected[1]"} << j1939 << 1
        << QStringList{error(specifier.arg("NEAR = {0}; int injected[1]"))};
    QTest::newRow("memory specifier over two lines")
        << QStringList{"G:static_memory_specifier=NEAR\n#include \"x.h\""} << j1939 << 1
        << QStringList{error(specifier.arg("NEAR\\n#include \"x.h\""))};
    // Where the boot loader owns the UDS settings, the range test skips them too, just as the
    // table in "uds table skipped for the boot loader" does. The same value is an error in
    // "settings that reach the C".
    QTest::newRow("the boot loader's uds settings are its own")
        << QStringList{"G:uds_bl_setting=1", "G:uds_session_timeout=4294967296"} << j1939 << 0 << none;
    QTest::newRow("j1939 settings table")
        << QStringList{"J:identitynumber=12,abc", "J:industrygroup=1.5"} << j1939 << 2
        << QStringList{error(nonNumeric("Identity Number", "abc")), error(nonNumeric("Industry Group", "1.5"))};
}

} // namespace

void tst_ModelChecks::projectChecks_data()
{
    // The streamed values of a row must follow the order of these columns, and the names have to
    // match the QFETCH calls in projectChecks().
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("applicationName");
    QTest::addColumn<int>("errors");
    QTest::addColumn<QStringList>("messages");

    const QString j1939 = QStringLiteral("J1939 Varnafold");
    const QStringList none;

    // The baseline: prepare() alone must give no message. If this row fails, the extra messages of
    // the other rows say nothing about their own settings.
    QTest::newRow("clean") << none << j1939 << 0 << none;

    projectUdsRows();
    projectStackRows();
    projectCValueRows();
    projectSpecifierRows();
}

void tst_ModelChecks::projectChecks()
{
    QFETCH(QStringList, settings);
    QFETCH(QString, applicationName);
    QFETCH(int, errors);
    QFETCH(QStringList, messages);

    // The checker gets no argument for the edition, so the name has to be set before the check;
    // cleanup() restores it.
    QCoreApplication::setApplicationName(applicationName);
    ObjectDataBase db;
    prepare(db);
    // Applied after prepare(), so a row can override or empty the valid defaults.
    applySettings(db, settings);

    ModelChecker checker;
    QStringList seen;
    connect(&checker, &ModelChecker::newError, this, [&seen](const QString& text) { seen.append(text); });
    const int result = checker.checkProject(&db, mProjectDir.path());
    QVERIFY(sameMessages(seen, messages));
    QCOMPARE(result, errors);
}

void tst_ModelChecks::previousToolVersionHintsOnce()
{
    ObjectDataBase db;
    prepare(db);
    applySettings(db, {QStringLiteral("M:PreviousToolVersion=3.8")});

    QStringList seen;
    // A new checker in each run leaves the database as the only memory. The first run gives the
    // hint and clears the stored version, and so the second one finds nothing to say: one message
    // in two runs.
    for (int run = 0; run < 2; ++run) {
        ModelChecker checker;
        connect(&checker, &ModelChecker::newError, this, [&seen](const QString& text) { seen.append(text); });
        QCOMPARE(checker.checkProject(&db, mProjectDir.path()), 0);
    }
    QCOMPARE(seen.size(), 1);
    QVERIFY(db.getMiscSetting(QStringLiteral("PreviousToolVersion")).isEmpty());

    // A version that gives no hint stays.
    applySettings(db, {QStringLiteral("M:PreviousToolVersion=4.1")});
    // 4.1 leads to no hint, so the check has no reason to clear the entry, and it must still read
    // 4.1 afterwards.
    ModelChecker checker;
    checker.checkProject(&db, mProjectDir.path());
    QCOMPARE(db.getMiscSetting(QStringLiteral("PreviousToolVersion")), QStringLiteral("4.1"));
}

// ---- CANopen line -------------------------------------------------------------

namespace {

void canopenValueRows()
{
    const QStringList none;
    // The fixtures below copy this string through [=], since they run after this function has
    // returned. Capturing by reference would leave them with a dead variable.
    const QString rw = QStringLiteral("rw");

    // Default values and per-line stack settings.
    QTest::newRow("values that do not convert")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               // Three of the five values fail: text, a fraction for an INTEGER16 and a node-ID
               // with a minus sign. The spelling of $NODEID does not matter, as the two valid
               // forms show, but only the node-ID plus a number can be held. Its message differs
               // from the plain conversion error so that the user learns the allowed form.
               addVar(db, 0, 0x2001, sub(U8, rw, QStringLiteral("abc")));
               addVar(db, 0, 0x2002, sub(I16, rw, QStringLiteral("1.5")));
               // The node-ID in any case.
               addVar(db, 0, 0x2003, sub(U32, rw, QStringLiteral("$nodeid+0x180")));
               addVar(db, 0, 0x2004, sub(U32, rw, QStringLiteral("$NODEID+0x180")));
               addVar(db, 0, 0x2005, sub(U32, rw, QStringLiteral("$NodeId-1")));
           })
        << false << 3
        << QStringList{error("Value conversion failed with Object 0x2001-0x00."),
                       error("Value conversion failed with Object 0x2002-0x00."),
                       error("Value conversion failed with Object 0x2005-0x00: the default value '$NodeId-1' names "
                             "the node-ID in a form the stack cannot hold (use $NODEID+number).")};
    QTest::newRow("node-id missing for line 1")
        << quint8(1) << settings({"G:co_node_id=1,,3"}) << false << 1
        << QStringList{error("CANopen basic Stack Settings: No Node-Id specified for line 1: Specify a number between 1 "
                             "and 127, or 255 for LSS or a function name like e.g. readDipSwitch in the line below.")};
    QTest::newRow("the last node-id serves the lines beyond the list")
        << quint8(3) << settings({"G:co_node_id=1,,3"}) << false << 0 << none;
    const QString nodeIdZero = QStringLiteral("CANopen basic Stack Settings: The Node-Id \"%1\" of line %2 is no "
                                              "CANopen node-ID: Specify a number between 1 and 127, or 255 for LSS or "
                                              "a function name like e.g. readDipSwitch in the line below.");
    QTest::newRow("node-id 0 of the third line")
        << quint8(2) << settings({"G:co_node_id=3,4,0"}) << false << 1
        << QStringList{error(nodeIdZero.arg("0").arg(2))};
    QTest::newRow("node-id 0x0 served to the lines beyond the list")
        << quint8(3) << settings({"G:co_node_id=3, 0x0 "}) << false << 1
        << QStringList{error(nodeIdZero.arg("0x0").arg(3))};
    QTest::newRow("node-ids 1, 127 and 255")
        << quint8(2) << settings({"G:co_node_id=1,127,255"}) << false << 0 << none;
    QTest::newRow("node-id 0 beside a node-id function")
        << quint8(1) << settings({"G:co_node_id=3,0", "G:co_node_id_fct=,readDipSwitch"}) << false << 0 << none;
    // The opening and the closing parenthesis are reported separately, so one name gives two
    // errors. The empty node-ID is no third one because a function name is given.
    QTest::newRow("node-id function with parentheses")
        << quint8(0) << settings({"G:co_node_id=", "G:co_node_id_fct=readDip()"}) << false << 2
        << QStringList{error("CANopen basic Stack Settings: The name of the NodeId function may not include a (."),
                       error("CANopen basic Stack Settings: The name of the NodeId function may not include a ).")};
    // A size that is given but is no decimal number is named with its line
    // and value.
    const QString bufferValue = QStringLiteral("Common Settings: The CAN %1 buffer size of line %2 (\"%3\") is no "
                                               "decimal number from 0 to 65535: write the digits only, without a "
                                               "suffix such as \"u\".");
    QTest::newRow("receive buffer size in hexadecimal")
        << quint8(0) << settings({"G:receivebuffersize=0x40"}) << false << 1
        << QStringList{error(bufferValue.arg("receive").arg(0).arg("0x40"))};
    QTest::newRow("receive buffer size that is no number")
        << quint8(1) << settings({"G:receivebuffersize=10,abc"}) << false << 1
        << QStringList{error(bufferValue.arg("receive").arg(1).arg("abc"))};
    // The element is trimmed before it is quoted, and a sign already makes it no decimal number
    // from 0 to 65535.
    QTest::newRow("negative transmit buffer size")
        << quint8(2) << settings({"G:transmitbuffersize=10,10, -1 "}) << false << 1
        << QStringList{error(bufferValue.arg("transmit").arg(2).arg("-1"))};
    QTest::newRow("one transmit buffer size serves every line")
        << quint8(1) << settings({"G:transmitbuffersize=10"}) << false << 0 << none;
    QTest::newRow("transmit buffer size empty for the line")
        << quint8(1) << settings({"G:transmitbuffersize=10, ,12"}) << false << 1
        << QStringList{error("Common Settings: CAN transmit buffer size must be specified individually for each line.")};
    const QString mlError = error("General Settings: The ML master/slave settings size must be specified individually "
                                  "for each line. (e.g 0,1)");
    QTest::newRow("ml master/slave for one line only")
        << quint8(1) << settings({"G:nmtmaster=2", "G:co_ml_ms=1"}) << false << 1 << QStringList{mlError};
    QTest::newRow("line 0 never gets the ml master/slave error")
        << quint8(0) << settings({"G:nmtmaster=2", "G:co_ml_ms=1"}) << false << 0 << none;
}

void canopenCommunicationRows()
{
    const QStringList none;
    const QString rw = QStringLiteral("rw");
    const QString ro = QStringLiteral("ro");

    // Mandatory and communication objects.
    QTest::newRow("device type must be an ARRAY on CAN FD")
        << quint8(0) << settings({"G:canfd_supported=1"}) << false << 1
        << QStringList{error("Object 0x1000 (Device Type) must be an ARRAY according to the CANopen FD specification.")};
    // Two errors come together: a missing object is not an ARRAY either, so the type message
    // precedes the message that the object does not exist.
    QTest::newRow("device type missing on CAN FD")
        << quint8(0) << Fixture([](ObjectDataBase& db) {
               applySettings(db, {"G:canfd_supported=1"});
               QVERIFY(db.deleteIndex(0, 0x1000));
           })
        << false << 2
        << QStringList{error("Object 0x1000 (Device Type) must be an ARRAY according to the CANopen FD specification."),
                       error("Object 0x1000 (Device Type) does not exist, but it is mandatory according to CANopen "
                             "specification.")};
    QTest::newRow("device type as ARRAY on classic CAN")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               QVERIFY(db.deleteIndex(0, 0x1000));
               addList(db, 0, 0x1000, 8, {sub(U32, ro, "0")});
           })
        << false << 1
        << QStringList{error("Object 0x1000 (Device Type) must be a VARIABLE according to the CANopen specification.")};
    // The heartbeat message needs both 0x1017 and 0x100C to be absent; the base line has no
    // 0x100C. The next row adds it and the error goes away.
    QTest::newRow("error register and heartbeat missing")
        << quint8(0) << Fixture([](ObjectDataBase& db) {
               QVERIFY(db.deleteIndex(0, 0x1001));
               QVERIFY(db.deleteIndex(0, 0x1017));
           })
        << false << 2
        << QStringList{error("Object 0x1001 (Error Register) does not exist, but it is mandatory according to CANopen "
                             "specification."),
                       error("Object 0x1017 (Producer Heartbeat) and 0x100C (Guard Time) do not exist, but one of them "
                             "is mandatory.")};
    QTest::newRow("guard time replaces the heartbeat")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               QVERIFY(db.deleteIndex(0, 0x1017));
               addVar(db, 0, 0x100C, sub(U16, rw, "0"));
           })
        << false << 0 << none;
    // Two entries against a count of 3, given with blanks to show that the setting is trimmed
    // before it is compared.
    QTest::newRow("slave assignments above the entries of 0x1f81")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               addList(db, 0, 0x1F81, 8, {sub(U32, rw, "0"), sub(U32, rw, "0")});
               applySettings(db, {"G:max_slave_assignment= 3 "});
           })
        << false << 1
        << QStringList{error("Object 0x1f81: Value of 'max slave Assigment count' may not exceed number of subindices of "
                             "object 0x1f81.")};
    // Sub-indices 1, 2 and 4 exist and 3 is missing. The count is set to 4 by hand so that it fits
    // the highest sub-index, which leaves the gap as the sole finding.
    QTest::newRow("consumer heartbeat with a gap")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               addList(db, 0, 0x1016, 8, {sub(U32, rw, "0"), sub(U32, rw, "0")});
               addSub(db, 0, 0x1016, 4, sub(U32, rw, "0"));
               db.setSubIndexValue(0, 0x1016, 0, "4");
           })
        << false << 1 << QStringList{error("Object 0x1016 may not have gaps.")};
    QTest::newRow("consumer heartbeat without gaps")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               addList(db, 0, 0x1016, 8, {sub(U32, rw, "0"), sub(U32, rw, "0"), sub(U32, rw, "0")});
           })
        << false << 0 << none;
    QTest::newRow("consumer lists without entries")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               addList(db, 0, 0x1028, 8, {});
               addList(db, 0, 0x1F81, 8, {});
               addVar(db, 0, 0x1014, sub(U32, rw, "$NODEID+0x80"));
           })
        << false << 2
        << QStringList{error("Object 0x1028 does not contain any sub-indices."),
                       error("Object 0x1f81 does not contain any sub-indices.")};
    // The entry "x" gives two errors: it does not convert, and it then counts as 0, which is
    // refused as well. With the plain 0 of sub-index 2 that makes three, the conversion error
    // being reported first.
    QTest::newRow("emergency consumer entry of 0")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               addList(db, 0, 0x1028, 8, {sub(U32, rw, "0x81"), sub(U32, rw, "0"), sub(U32, rw, "x")});
           })
        << false << 3
        << QStringList{error("Value conversion failed with Object 0x1028-0x03."),
                       error("Object 0x1028-2: The value of this sub index may not be 0x00000000."),
                       error("Object 0x1028-3: The value of this sub index may not be 0x00000000.")};
}

void canopenServiceRows()
{
    const QString rw = QStringLiteral("rw");
    const QString ro = QStringLiteral("ro");

    // In 0x40000080 the bit 0x40000000 makes the node the SYNC producer. A producer needs a cycle
    // period, so 0x1006 is demanded.
    QTest::newRow("sync producer without cycle period")
        << quint8(0) << Fixture([=](ObjectDataBase& db) { addVar(db, 0, 0x1005, sub(U32, rw, "0x40000080")); })
        << false << 1 << QStringList{error("Object 0x1006 must be present, if SYNC producer bit is set in object 0x1005.")};
    // Device type 0x1000 is replaced by an ARRAY because CAN FD is switched on. Without this step
    // the row would show the device type error besides the one it is about.
    QTest::newRow("usdo server without connections")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               applySettings(db, {"G:canfd_supported=1", "G:usdo_server_enabled=1", "G:usdo_server_cnt=0"});
               QVERIFY(db.deleteIndex(0, 0x1000));
               addList(db, 0, 0x1000, 8, {sub(U32, ro, "0")});
           })
        << false << 1 << QStringList{error("Number of USDO server connections must be at least 1.")};
    // Entry 1 holds the allowed maximum, entry 2 lies above it. The sub-index in the message tells
    // which one is meant.
    QTest::newRow("store command above 1")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               addList(db, 0, 0x1010, 8, {sub(U32, rw, "1"), sub(U32, rw, "2")});
           })
        << false << 1
        << QStringList{error("Object 0x1010:2 only default values between 0 and 1 are supported. Enable "
                             "CO_AUTO_STORE_HANDLED_BY_APPLICATION to support other values")};
    // When the application handles the command the limit rises from 1 to 3. The entries test the
    // edge 3, an empty value, which is accepted, and 0x4, which is refused.
    QTest::newRow("restore command handled by the application")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               applySettings(db, {"G:1010autostore_by_application=1"});
               addList(db, 0, 0x1011, 8, {sub(U32, rw, "3"), sub(U32, rw, ""), sub(U32, rw, "0x4")});
           })
        << false << 1 << QStringList{error("Object 0x1011:3 only default values between 0 and 3 are supported.")};
    // A recommendation only: the text appears, the count stays 0. It starts with a plain "Warning:
    // " without markup, so no helper is used for it.
    QTest::newRow("nmt master without inhibit time")
        << quint8(0) << settings({"G:nmtmaster=1"}) << false << 0
        << QStringList{"Warning: Object 0x102a: The object 0x102A (NMT inhibit time) is highly recommended for masters. "
                       "It may be added via 'Add Communication Service'."};
}

void canopenIdentityRows()
{
    const QStringList none;
    const QString rw = QStringLiteral("rw");
    const QString ro = QStringLiteral("ro");

    // With the whole object gone, only the vendor-ID is reported as empty; the messages for the
    // product code and the revision number do not follow.
    QTest::newRow("identity object missing")
        << quint8(0) << Fixture([](ObjectDataBase& db) { QVERIFY(db.deleteIndex(0, 0x1018)); }) << false << 1
        << QStringList{error("Object 0x1018-0x01: The value of subindex 1 (vendor-ID) is empty.")};
    // The two empty values are errors. The serial number as managed const would be the same in all
    // devices and gives a warning, which is not counted.
    QTest::newRow("identity values empty")
        << quint8(0) << Fixture([](ObjectDataBase& db) {
               db.setSubIndexValue(0, 0x1018, 2, QString());
               db.setSubIndexValue(0, 0x1018, 3, QString());
               setSubField(db, 0, 0x1018, 4, [](Sub& data) { data.implementation = 1; data.accesstype = "const"; });
           })
        << false << 2
        << QStringList{error("Object 0x1018-0x02: The value of subindex 2 (product code) is empty."),
                       error("Object 0x1018-0x03: The value of subindex 3 (revision number) is empty."),
                       "<strong>Warning</strong>: Object 0x1018: The implementation type of subindex 4 (serial number) "
                       "is 'Managed Const'. This is not useful in most cases."};
    // The number is stored without leading zeros but shown with 8 digits, so the expected text
    // pads it. Taking it from the constant of ModelChecker keeps the row valid if the number
    // changes.
    QTest::newRow("vendor-id of the maker")
        << quint8(0) << Fixture([](ObjectDataBase& db) {
               db.setSubIndexValue(0, 0x1018, 1,
                                   QStringLiteral("0x%1").arg(ModelChecker::MakerVendorId, 0, 16));
           })
        << false << 0
        << QStringList{QStringLiteral("<strong>Warning: Object 0x1018 sub-index 0x01 holds the vendor-ID 0x%1 (Brisal "
                                      "Systems). It is reserved for the maker of the tool and may not be used for "
                                      "production.</strong>")
                           .arg(ModelChecker::MakerVendorId, 8, 16, QLatin1Char('0'))};
    // Built by hand, since addList() would make the count a managed const. The cleared flag brings
    // the warning about the EDS, but not the flag error that "count without default value flag"
    // expects for 0x2001, so the missing 0x1014 is the one error.
    QTest::newRow("error history without emergency producer")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               addObject(db, 0, 0x1003, 8, "Error history");
               Sub count = sub(U8, rw, "0");
               count.defaultineds = false;
               addSub(db, 0, 0x1003, 0, count);
               addSub(db, 0, 0x1003, 1, sub(U32, ro, "0"));
           })
        << false << 1
        << QStringList{error("Object 0x1003: This object can only be used, if object 0x1014 exists as well."),
                       "Warning: Object 0x1003-0:The defaultvalue of this subindex should be written into the EDS/XDD "
                       "file."};
    // The receive name consists of a blank and counts as empty, so just one of the two functions
    // is defined. The next row shows that the rule does not apply with the V4 headers.
    QTest::newRow("only one static PDO indication function")
        << quint8(0) << settings({"G:fct_pdo=txInd", "G:fct_pdo_receive= "}) << false << 1
        << QStringList{error("Both static RPDO and TPDO event indication functions have to be defined.")};
    QTest::newRow("V4 stack needs no static PDO indication functions")
        << quint8(0) << settings({"G:fct_pdo=txInd", "G:use_core_headers=V4"}) << false << 0 << none;
    // Names are compared after trimming but with case: "speed " equals speed, and Speed does not.
    // The trailing blank is an error in its own right, so 0x2002 gives one error and one warning.
    QTest::newRow("variable names differing by blanks")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               addVar(db, 0, 0x2001, sub(U8, rw, "0", 2, "speed"));
               addVar(db, 0, 0x2002, sub(U8, rw, "0", 2, "speed "));
               addVar(db, 0, 0x2003, sub(U8, rw, "0", 2, "Speed"));
           })
        << false << 1
        << QStringList{error("Object 0x2002-0x00: The variable name contains invalid characters like spaces or commas."),
                       boldWarning("Object 0x2002-0x00: Variable name 'speed' is already used by object 0x2001-0x00.")};
}

void canopenObjectRows()
{
    const QString rw = QStringLiteral("rw");
    const QString ro = QStringLiteral("ro");

    // Objects and sub-objects.
    QTest::newRow("array without sub-indices")
        << quint8(0) << Fixture([](ObjectDataBase& db) { addObject(db, 0, 0x2001, 8, "Array"); }) << false << 1
        << QStringList{error("Object 0x2001: This array does not contain any sub-indices")};
    // The cleared flag has two effects: an error because the count needs it, and a warning because
    // the value would not reach the EDS. The two rows that follow separate them.
    QTest::newRow("count without default value flag")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               addList(db, 0, 0x2001, 8, {sub(U8, rw, "0")});
               setSubField(db, 0, 0x2001, 0, [](Sub& data) { data.defaultineds = false; });
           })
        << false << 1
        << QStringList{error("Object 0x2001-0:The 'default value' flag must be set for this subindex."),
                       "Warning: Object 0x2001-0:The defaultvalue of this subindex should be written into the EDS/XDD "
                       "file."};
    // Flag set but writing to the EDS turned off, so only the warning remains.
    QTest::newRow("count not written to the EDS")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               addList(db, 0, 0x2001, 9, {sub(U8, rw, "0")});
               setSubField(db, 0, 0x2001, 0, [](Sub& data) { data.writedefaulttoeds = 0; });
           })
        << false << 0
        << QStringList{"Warning: Object 0x2001-0:The defaultvalue of this subindex should be written into the EDS/XDD "
                       "file."};
    // The value 2 writes the count to the EDS whatever the flag says. The warning goes away, and
    // the error about the missing flag stays.
    QTest::newRow("count written to the EDS in any case")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               addList(db, 0, 0x2001, 9, {sub(U8, rw, "0")});
               setSubField(db, 0, 0x2001, 0, [](Sub& data) { data.writedefaulttoeds = 2; data.defaultineds = false; });
           })
        << false << 1 << QStringList{error("Object 0x2001-0:The 'default value' flag must be set for this subindex.")};
    QTest::newRow("object without name")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               addObject(db, 0, 0x2001, 7, QString());
               addSub(db, 0, 0x2001, 0, sub(U8, rw, "0"));
           })
        << false << 1 << QStringList{error("Object 0x2001: The object does not have a name. (Required for EDS)")};
    // Sub-index 1 is added to the error register of the base line, which turns a valid VARIABLE
    // into one with two sub-indices.
    QTest::newRow("variable with two sub-indices")
        << quint8(0) << Fixture([=](ObjectDataBase& db) { addSub(db, 0, 0x1001, 1, sub(U8, ro, "0")); }) << false << 1
        << QStringList{error("Object 0x1001: The object is a VARIABLE but has multiple subindices.")};
    QTest::newRow("object code the object dictionary cannot describe")
        << quint8(0) << Fixture([=](ObjectDataBase& db) { addList(db, 0, 0x2001, 5, {sub(U8, rw, "0")}); }) << false << 1
        << QStringList{error("Object 0x2001: The object code 5 is not supported. Use VAR (7), ARRAY (8), RECORD (9) "
                             "or DOMAIN (2).")};
    QTest::newRow("variable names and names the generated code cannot hold")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               // Seven errors from eight objects and two accepted names. Names are tested after
               // substitution: od_$I_{$s+1} passes, and the failing v{nope} is reported for the
               // script and again for the text the engine leaves behind. A call such as
               // bufferOf($s) is allowed for UNSIGNED8, but not where the table needs the address
               // of a variable; that message shows the substituted wideOf(0). A keyword is no
               // variable name.
               addVar(db, 0, 0x2001, sub(U8, rw, "0", 2, "od_$I_{$s+1}"));
               addVar(db, 0, 0x2002, sub(U8, rw, "0", 2, "sensor.value[3]"));
               addVar(db, 0, 0x2003, sub(U8, rw, "0", 2, "x=1+(y)"));
               addVar(db, 0, 0x2004, sub(U8, rw, "0", 2, "v{nope}"));
               Sub named = sub(U8, rw, "0");
               named.name = QStringLiteral("Value {1+}");
               addVar(db, 0, 0x2005, named);
               addVar(db, 0, 0x2006, sub(U8, rw, "0", 2, "bufferOf($s)"));
               // The UNSIGNED24 table takes the address of its variable: no call.
               addVar(db, 0, 0x2007, sub(22, rw, "0", 2, "wideOf($s)"));
               addVar(db, 0, 0x2008, sub(U8, rw, "0", 2, "valve_1_%_open"));
               addVar(db, 0, 0x2009, sub(U8, rw, "0", 2, "switch"));
           })
        << false << 7
        << QStringList{noVariable("Object 0x2003-0x00", "x=1+(y)"),
                       scriptFailure("Object 0x2004-0x00", "v{nope}", "nope"),
                       noVariable("Object 0x2004-0x00", Helper::substituteVariables("v{nope}", 0x2004, 0, 0)),
                       scriptFailure("Object 0x2005-0x00", "Value {1+}", "1+"),
                       noVariable("Object 0x2007-0x00", "wideOf(0)"),
                       noVariable("Object 0x2008-0x00", "valve_1_%_open"),
                       noVariable("Object 0x2009-0x00", "switch")};
}

void canopenNameRows()
{
    const QString rw = QStringLiteral("rw");
    const QString ro = QStringLiteral("ro");

    // A name of the C library or a gcc built-in clashes with what the
    // generated files include.
    QTest::newRow("variable names the C library declares")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               // Whole identifiers are compared: abs is found, absolute is not. With members the
               // part before the dot matters, so printf.x is reported while state.int_value is
               // not. Such names are valid C, hence warnings and no errors.
               addVar(db, 0, 0x2004, sub(U8, rw, "0", 2, "abs"));
               addVar(db, 0, 0x2005, sub(U8, rw, "0", 2, "printf.x"));
               addVar(db, 0, 0x2006, sub(U8, rw, "0", 2, "absolute"));
               addVar(db, 0, 0x2007, sub(U8, rw, "0", 2, "state.int_value"));
           })
        << false << 0
        << QStringList{boldWarning("Object 0x2004-0x00: The variable name 'abs' is a name of the C library or a gcc "
                                   "built-in function: the generated files may not compile. Use another name."),
                       boldWarning("Object 0x2005-0x00: The variable name 'printf.x' is a name of the C library or a "
                                   "gcc built-in function: the generated files may not compile. Use another name.")};
    QTest::newRow("record entry without name")
        << quint8(0) << Fixture([](ObjectDataBase& db) {
               setSubField(db, 0, 0x1018, 2, [](Sub& data) { data.name.clear(); });
           })
        << false << 1 << QStringList{error("Object 0x1018-0x02: The object does not have a name. (Required for EDS)")};
    QTest::newRow("application variables without usable name")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               // An empty name and a name with a semicolon take different paths: the first is
               // missing, the second contains a forbidden character, and neither goes on to the
               // "no C variable" message.
               addVar(db, 0, 0x2001, sub(U8, rw, "0", 2, ""));
               addVar(db, 0, 0x2002, sub(U8, rw, "0", 2, "a;b"));
           })
        << false << 2
        << QStringList{error("Object 0x2001-0x00: The variable name is missing."),
                       error("Object 0x2002-0x00: The variable name contains invalid characters like spaces or commas.")};
    QTest::newRow("access type in upper case")
        << quint8(0) << Fixture([=](ObjectDataBase& db) { addVar(db, 0, 0x2001, sub(U8, "RW", "0")); }) << false << 1
        << QStringList{error("Object 0x2001-0x00: The access type 'RW' is invalid. Use ro, rw, const, wo, rww or rwr "
                             "instead.")};
    QTest::newRow("object and sub-index named in lower-case hexadecimal")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               addObject(db, 0, 0x2ABF, 9, QStringLiteral("List"));
               // The count 205 equals the sub-index 0xCD, so it needs no correction and the access
               // type is the only finding. The digits above 9 are there to fix the lower-case form
               // in the message.
               addSub(db, 0, 0x2ABF, 0, sub(U8, QStringLiteral("const"), QStringLiteral("205"), 1));
               addSub(db, 0, 0x2ABF, 0xCD, sub(U8, "RW", "0"));
           })
        << false << 1
        << QStringList{error("Object 0x2abf-0xcd: The access type 'RW' is invalid. Use ro, rw, const, wo, rww or rwr "
                             "instead.")};
    // Managed const lives in constant memory and cannot be written, so any access type that allows
    // writing contradicts it.
    QTest::newRow("writable managed const")
        << quint8(0) << Fixture([=](ObjectDataBase& db) { addVar(db, 0, 0x2001, sub(U8, "rww", "0", 1)); }) << false
        << 1
        << QStringList{error("Object 0x2001-0x00: The implementation type is Managed Const, but the access type allows "
                             "write access.")};
    QTest::newRow("strings as managed variables")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               // The string types each have their own message. The DOMAIN passes as a managed
               // variable, and so does the visible string as managed const, which makes three
               // errors for five objects.
               addVar(db, 0, 0x2001, sub(OS, ro, "01 02"));
               addVar(db, 0, 0x2002, sub(VS, ro, "text"));
               addVar(db, 0, 0x2003, sub(UTF8, ro, "text"));
               addVar(db, 0, 0x2004, sub(DOMAIN, ro, ""));
               addVar(db, 0, 0x2005, sub(VS, ro, "text", 1));
           })
        << false << 3
        << QStringList{error("Object 0x2001-0x00: The implementation type 'Managed Variable' is not possible for octet "
                             "strings."),
                       error("Object 0x2002-0x00: The implementation type 'Managed Variable' is not possible for visible "
                             "strings. Use 'Managed Const' or 'Variable' instead."),
                       error("Object 0x2003-0x00: The implementation type 'Managed Variable' is not possible for UTF8 "
                             "strings. Use 'Managed Const' or 'Variable' instead.")};
}

void canopenTypeRows()
{
    const QStringList none;
    const QString rw = QStringLiteral("rw");

    QTest::newRow("unknown data type")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               // The codes 0 and 0xFFFF lie below and above the known ones, so both ends of the
               // lookup are tested.
               addVar(db, 0, 0x2001, sub(0, rw, "0"));
               addVar(db, 0, 0x2002, sub(0xFFFF, rw, "0"));
           })
        << false << 2
        << QStringList{error("Object 0x2001-0x00: Unknown or unsupported datatype."),
                       error("Object 0x2002-0x00: Unknown or unsupported datatype.")};

    // Builds an entry whose limits are in use. They have an effect only if the project also
    // switches the limit check on with G:limit_check=1, as the first row below shows.
    auto limited = [](quint16 type, const QString& low, const QString& value, const QString& high) {
        Sub data = sub(type, QStringLiteral("rw"), value);
        data.limitineds = true;
        data.lowlimit = low;
        data.uplimit = high;
        return data;
    };
    const QString outOfRange = error("Object 0x2001-0x00: The defaultvalue is not in the range of the limits.");
    // The limit check is off by default. The limits would be ignored, so a warning is given even
    // though 50 lies between 0 and 100.
    QTest::newRow("limits while the limit check is off")
        << quint8(0) << Fixture([=](ObjectDataBase& db) { addVar(db, 0, 0x2001, limited(U16, "0", "50", "100")); })
        << false << 0
        << QStringList{"Warning: Object 0x2001-0x00: Limit Check is activated, but it is deactivated in the global "
                       "settings."};
    QTest::newRow("default above the high limit")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               applySettings(db, {"G:limit_check=1"});
               addVar(db, 0, 0x2001, limited(U16, "0", "200", "100"));
           })
        << false << 1 << QStringList{outOfRange};
    // 0x10 is 16, so 15 lies just below it. If the limit were read as decimal text, the row would
    // find nothing.
    QTest::newRow("default below a hexadecimal low limit")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               applySettings(db, {"G:limit_check=1"});
               addVar(db, 0, 0x2001, limited(U16, "0x10", "15", "0x100"));
           })
        << false << 1 << QStringList{outOfRange};
    // 0x7FFFFF is 8388607 and 9000000 is above it, yet nothing is reported: this high limit counts
    // as "no limit".
    QTest::newRow("high limit 0x7FFFFF is not tested")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               applySettings(db, {"G:limit_check=1"});
               addVar(db, 0, 0x2001, limited(U32, "0", "9000000", "0x7FFFFF"));
           })
        << false << 0 << none;
    QTest::newRow("default with node-id is not tested")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               applySettings(db, {"G:limit_check=1"});
               addVar(db, 0, 0x2001, limited(U16, "0", "$NODEID+0x200", "100"));
           })
        << false << 0 << none;
    // The high limit is the largest unsigned 64-bit number. Read as a signed number it would not
    // fit, and the default 5 would seem to be out of range.
    QTest::newRow("full range of UNSIGNED64")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               applySettings(db, {"G:limit_check=1"});
               addVar(db, 0, 0x2001, limited(U64, "0", "5", "18446744073709551615"));
           })
        << false << 0 << none;
}

void canopenPredefinedRows()
{
    const QStringList none;

    // Pre-defined connection set.
    const QStringList predefinedWarning = {
        "Warning: Object 0x1800-0x01: The COB-ID for this PDO does not follow the pre-defined connection set.",
        "Enable CANopen Stack Settings -> Overwrite pre-defined connection set and call userOverwriteCobIdSettings() to "
        "use these COB-ID settings.\n\n"};
    // 0x180 lacks the node-ID, so the COB-ID would be the same on every node. Two texts come from
    // this one finding, and it is a warning, so the count is 0.
    QTest::newRow("COB-ID outside the pre-defined set")
        << quint8(0) << Fixture([](ObjectDataBase& db) { addPdo(db, 0, 0x1800, "0x180", {"0x20000008"}); }) << false << 0
        << predefinedWarning;
    QTest::newRow("pre-defined COB-ID in upper case")
        << quint8(0) << Fixture([](ObjectDataBase& db) { addPdo(db, 0, 0x1800, "$NODEID+0x180", {"0x20000008"}); })
        << false << 0 << none;
    QTest::newRow("pre-defined set overwritten for the line")
        << quint8(1) << Fixture([](ObjectDataBase& db) {
               applySettings(db, {"G:overwrite_predef=0,1"});
               addPdo(db, 1, 0x1800, "0x180", {"0x20000008"});
           })
        << false << 0 << none;
}

void canopenPdoRows()
{
    const QStringList none;
    const QString ro = QStringLiteral("ro");

    // PDOs and SRDOs.
    const QStringList eightEntries(8, QStringLiteral("0x20000008"));
    // Eight entries of 8 bits fill the classic frame of 64 bits exactly. The next row adds a ninth
    // for 72 bits and fails, and CAN FD accepts the same 72 bits.
    QTest::newRow("RPDO of 64 bits and a TPDO")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               addPdo(db, 0, 0x1400, "$NODEID+0x200", eightEntries);
               addPdo(db, 0, 0x1800, "$NODEID+0x180", {"0x20000008"});
           })
        << false << 0 << none;
    QTest::newRow("RPDO of 72 bits")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               addPdo(db, 0, 0x1400, "$NODEID+0x200", eightEntries + QStringList{"0x20000008"});
           })
        << false << 1 << QStringList{error("Object 0x1600: Size of PDO exceeds the limit. ")};
    QTest::newRow("RPDO of 72 bits on CAN FD")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               applySettings(db, {"G:canfd_supported=1"});
               QVERIFY(db.deleteIndex(0, 0x1000));
               addList(db, 0, 0x1000, 8, {sub(U32, ro, "0")});
               addPdo(db, 0, 0x1400, "$NODEID+0x200", eightEntries + QStringList{"0x20000008"});
           })
        << false << 0 << none;
    QTest::newRow("mapping without communication object")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               // The pair is created as a whole and one half deleted afterwards, so that the
               // remaining mapping object is valid apart from its missing partner. The next row
               // does the reverse.
               addPdo(db, 0, 0x1801, "$NODEID+0x280", {"0x20000008"});
               QVERIFY(db.deleteIndex(0, 0x1801));
           })
        << false << 1
        << QStringList{error("Object 0x1a01: The corresponding PDO communication parameter object 0x1801 does not exist.")};
    QTest::newRow("communication object without mapping")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               addPdo(db, 0, 0x1401, "$NODEID+0x300", {"0x20000008"});
               QVERIFY(db.deleteIndex(0, 0x1601));
           })
        << false << 1 << QStringList{error("Object 0x1401: The corresponding PDO mapping object 0x1601 does not exist.")};
    // Two findings: the mapping table is empty, and the PDO is enabled in spite of that. The next
    // row sets 0x80000000 in the COB-ID, which disables the PDO and leaves the first finding
    // alone.
    QTest::newRow("enabled PDO without mapping entries")
        << quint8(0) << Fixture([](ObjectDataBase& db) { addPdo(db, 0, 0x1800, "$NODEID+0x180", {}); }) << false << 2
        << QStringList{error("Object 0x1a00 of line 0: The PDO mapping table does not contain any mapped object."),
                       error("Object 0x1800: PDO is enabled but its mapping table (0x1a00) is empty (sub 0 = 0).")};
    QTest::newRow("disabled PDO without mapping entries")
        << quint8(0) << Fixture([](ObjectDataBase& db) { addPdo(db, 0, 0x1800, "$NODEID+0x80000180", {}); }) << false
        << 1 << QStringList{error("Object 0x1a00 of line 0: The PDO mapping table does not contain any mapped object.")};
    QTest::newRow("mapping entries of mixed access")
        << quint8(0) << Fixture([](ObjectDataBase& db) {
               // Mapping entries must share one access type. Changing sub-index 1 to ro leaves the
               // count at const, which is enough for the mix.
               addPdo(db, 0, 0x1800, "$NODEID+0x180", {"0x20000008"});
               setSubField(db, 0, 0x1A00, 1, [](Sub& data) { data.accesstype = "ro"; });
           })
        << false << 1
        << QStringList{error("Object 0x1a00: All subindices of a PDO mapping object must have the same access type. "
                             "(const for static mapping or rw for dynamic mapping")};
    // The entry "0" is within the count and therefore active, so the mapping has a hole. An empty
    // entry beyond the count is not what this row tests.
    QTest::newRow("active entry that maps nothing")
        << quint8(0) << Fixture([](ObjectDataBase& db) { addPdo(db, 0, 0x1800, "$NODEID+0x180", {"0x20000008", "0"}); })
        << false << 1 << QStringList{error("Object 0x1a00:2 is an active mapping entry but maps no object (empty entry).")};
    QTest::newRow("inactive entry is still examined")
        << quint8(0) << Fixture([](ObjectDataBase& db) {
               // Count 1 of two entries, with auto-correction disabled so that the count stays as
               // it is. The second entry is inactive, but its object 0x3000 does not exist and is
               // still reported.
               addPdo(db, 0, 0x1800, "$NODEID+0x180", {"0x20000008", "0x30000008"}, "const", 1);
           })
        << true << 1 << QStringList{error("Object 0x1a00: The mapped object 0x3000:00 does not exist.")};
    // 0x00050008 names the index 0x0005, a data type and not an object. CANopen uses such entries
    // to skip bits, so no missing object is reported.
    QTest::newRow("dummy entry")
        << quint8(0) << Fixture([](ObjectDataBase& db) { addPdo(db, 0, 0x1800, "$NODEID+0x180", {"0x00050008"}); })
        << false << 0 << none;
}

void canopenPdoMappingRows()
{
    const QStringList none;
    const QString rw = QStringLiteral("rw");

    QTest::newRow("mapped objects that do not fit")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               // One object for each rule: 0x2001 is not mappable; 0x2002 has 16 bits but 8 are
               // mapped, a warning only; 0x2000 has 8 bits but 16 are mapped; 0x2003 can only be
               // written and so cannot be sent. The sum of 40 bits stays within the frame, so no
               // size error mixes in.
               addVar(db, 0, 0x2001, sub(U8, rw, "0"));
               addVar(db, 0, 0x2002, mappable(sub(U16, rw, "0")));
               addVar(db, 0, 0x2003, mappable(sub(U8, "wo", "0")));
               addPdo(db, 0, 0x1800, "$NODEID+0x180", {"0x20010008", "0x20020008", "0x20000010", "0x20030008"});
           })
        << false << 3
        << QStringList{error("Object 0x1a00: PDO mapping is not allowed for object 0x2001:00."),
                       "Warning: Object 0x1a00: The size of the mapped object 0x2002:00 is too small.",
                       error("Object 0x1a00: The size of the mapped object 0x2000:00 is too large."),
                       error("Object 0x1a00: The access right of the mapped object 0x2003:00 does not fit for a TPDO.")};
    // rwr lets a PDO read the object but not write it, and an RPDO has to write.
    QTest::newRow("read-only object in an RPDO")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               addVar(db, 0, 0x2001, mappable(sub(U8, "rwr", "0")));
               addPdo(db, 0, 0x1400, "$NODEID+0x200", {"0x20010008"});
           })
        << false << 1
        << QStringList{error("Object 0x1600: The access right of the mapped object 0x2001:00 does not fit for an RPDO.")};
    QTest::newRow("more active entries than mapping entries")
        << quint8(0) << Fixture([](ObjectDataBase& db) {
               // Correction is off; otherwise the count 3 would be set to 2, as the row "static
               // mapping count corrected" shows, and no error would remain.
               addPdo(db, 0, 0x1800, "$NODEID+0x180", {"0x20000008", "0x20000008"}, "const", 3);
           })
        << true << 1 << QStringList{error("Object 0x1a00:  Invalid number of mapping entries.")};
    QTest::newRow("same COB-ID in two TPDOs")
        << quint8(0) << Fixture([](ObjectDataBase& db) {
               // Without this setting the second PDO would also draw the pre-defined set warning.
               // The trailing blank in its COB-ID is ignored in the comparison, but the message
               // quotes the text with it.
               applySettings(db, {"G:overwrite_predef=1"});
               addPdo(db, 0, 0x1800, "$NODEID+0x180", {"0x20000008"});
               addPdo(db, 0, 0x1801, "$NODEID+0x180 ", {"0x20000008"});
           })
        << false << 1 << QStringList{error("Object 0x1801: COB-ID '$NODEID+0x180 ' is already used by PDO object 0x1800.")};
    QTest::newRow("same COB-ID in an RPDO and a TPDO")
        << quint8(0) << Fixture([](ObjectDataBase& db) {
               applySettings(db, {"G:overwrite_predef=1"});
               addPdo(db, 0, 0x1400, "0x181", {"0x20000008"});
               // The bit 0x40000000 is no part of the identifier, so 0x40000181 and 0x181 are the
               // same COB-ID. Receive and transmit PDOs are compared with each other as well.
               addPdo(db, 0, 0x1800, "0x40000181", {"0x20000008"});
           })
        << false << 1 << QStringList{error("Object 0x1800: COB-ID '0x40000181' is already used by PDO object 0x1400.")};
    QTest::newRow("COB-IDs that are not duplicates")
        << quint8(0) << Fixture([](ObjectDataBase& db) {
               applySettings(db, {"G:overwrite_predef=1"});
               // Three near misses: a COB-ID with the node-ID differs from the plain number 0x180,
               // and 0x80000180 belongs to a disabled PDO, which uses no identifier.
               addPdo(db, 0, 0x1800, "$NODEID+0x180", {"0x20000008"});
               addPdo(db, 0, 0x1801, "0x180", {"0x20000008"});
               addPdo(db, 0, 0x1802, "0x80000180", {"0x20000008"});
           })
        << false << 0 << none;
    QTest::newRow("COB-ID default not in the EDS")
        << quint8(0) << Fixture([](ObjectDataBase& db) {
               addPdo(db, 0, 0x1800, "$NODEID+0x180", {"0x20000008"});
               // Sub-index 1 is not written to the EDS and gets the hint. Sub-index 2 lacks the
               // flag, but the value 2 writes it in any case, so it stays silent.
               setSubField(db, 0, 0x1800, 1, [](Sub& data) { data.writedefaulttoeds = 0; });
               setSubField(db, 0, 0x1800, 2, [](Sub& data) { data.defaultineds = false; data.writedefaulttoeds = 2; });
           })
        << false << 0
        << QStringList{"<strong>Hint: </strong>Subindex 1 of 0x1800 should have its default value in the EDS file."};
    QTest::newRow("event timer not above the inhibit time")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               addPdo(db, 0, 0x1800, "$NODEID+0x180", {"0x20000008"});
               addPdo(db, 0, 0x1801, "$NODEID+0x280", {"0x20000008"});
               for (const quint16 index : {quint16(0x1800), quint16(0x1801)}) {
                   // The inhibit time counts in steps of 100 microseconds and the event timer in
                   // milliseconds, so 1000 is 100 ms. An event timer of 100 is equal and brings
                   // the warning, 101 is above it and passes. Comparing the bare numbers would
                   // flag both PDOs.
                   addSub(db, 0, index, 3, sub(U16, rw, "1000"));
                   addSub(db, 0, index, 5, sub(U16, rw, index == 0x1800 ? "100" : "101"));
                   // Sub-indices 3 and 5 were added by hand, so the count is raised to the highest
                   // one. Otherwise the object would be corrected and give another message.
                   db.setSubIndexValue(0, index, 0, "5");
               }
           })
        << false << 0
        << QStringList{boldWarning("Subindex 3 and 5 of 0x1800: Event timer value should be greater than inhibit time "
                                   "value.")};
}

void canopenSrdoRows()
{
    const QString rw = QStringLiteral("rw");
    const QString cnst = QStringLiteral("const");

    // SRDO mapping objects lie 0x80 above their communication objects, so 0x1301 asks for 0x1381.
    QTest::newRow("SRDO communication object without mapping")
        << quint8(0) << Fixture([=](ObjectDataBase& db) { addList(db, 0, 0x1301, 9, {sub(U8, rw, "1")}); }) << false
        << 1 << QStringList{error("Object 0x1301: The corresponding SRDO mapping object 0x1381 does not exist.")};
    QTest::newRow("SRDO mapping entries")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               // An application variable that is not mappable. Together with 0x2000, which is
               // mappable but managed, and an empty entry, each of the three mappings breaks a
               // different rule.
               addVar(db, 0, 0x2001, sub(U8, rw, "0", 2, "srdoValue"));
               addList(db, 0, 0x1381, 9,
                       {sub(U32, cnst, "0x20000008", 1), sub(U32, cnst, "0x20010008", 1), sub(U32, cnst, "0", 1)});
           })
        << false << 3
        << QStringList{error("Object 0x1381: The object 0x2000:00 mapped into an SRDO must be an application variable."),
                       error("Object 0x1381: The PDO mapping must be enabled for object 0x2001:00 to use it in an SRDO."),
                       error("Object 0x1381: The object 0x0000:00 mapped into an SRDO does not exist.")};
    const QString tooSmall = QStringLiteral("Warning: Object 0x1a00: The size of the mapped object 0x2000:00 is too small.");
    const QString granularityWarning = boldWarning("Bitwise mapping cannot be used with a granularity of 8. Correct device "
                                                   "description settings or PDO mapping.");
    const QString bitwiseError =
        error("Bitwise mapping not enabled in general settings. Correct general settings or PDO mapping.");
    // Mapping 4 bits of an 8-bit object brings three texts: the size warning, the granularity
    // warning and the error that bitwise mapping is off. Only the last one counts.
    QTest::newRow("bitwise mapping not enabled")
        << quint8(0) << Fixture([](ObjectDataBase& db) { addPdo(db, 0, 0x1800, "$NODEID+0x180", {"0x20000004"}); })
        << false << 1 << QStringList{tooSmall, granularityWarning, bitwiseError};
    QTest::newRow("inactive bit entry needs bitwise mapping")
        << quint8(0) << Fixture([](ObjectDataBase& db) {
               // The 1-bit entry lies beyond the count of 1 and is inactive, yet it gives the same
               // three texts as an active one. Correction is disabled to keep the count at 1.
               addPdo(db, 0, 0x1800, "$NODEID+0x180", {"0x20000008", "0x20000001"}, "const", 1);
           })
        << true << 1
        << QStringList{"Warning: Object 0x1a00: The size of the mapped object 0x2000:00 is too small.", granularityWarning,
                       bitwiseError};
    QTest::newRow("bitwise mapping enabled")
        << quint8(0) << Fixture([](ObjectDataBase& db) {
               // Both conditions have to be met, the project setting and a granularity of 1. The
               // size warning stays, since 4 of 8 bits are still mapped.
               applySettings(db, {"G:bitwise_mapping=1"});
               db.setDescriptionSetting("Granularity", "1");
               addPdo(db, 0, 0x1800, "$NODEID+0x180", {"0x20000004"});
           })
        << false << 0 << QStringList{tooSmall};
    QTest::newRow("dynamic mapping with granularity 0")
        << quint8(0) << Fixture([](ObjectDataBase& db) {
               // An empty granularity is read as 0. The text carries the error prefix, but the
               // expected count is 0.
               db.setDescriptionSetting("Granularity", "");
               addPdo(db, 0, 0x1800, "$NODEID+0x180", {"0x20000008"}, "rw");
           })
        << false << 0
        << QStringList{error("Dynamic mapping cannot be used with a granularity of 0. Correct device description settings "
                             "or PDO mapping.")};
    // The SDO client's COB-ID lives in the stack's service variables: a
    // static mapping table has nothing to point to, a dynamic mapping or an
    // application variable has.
    const auto mappedService = [](quint8 implementation, const QString& access) {
        // Captures the two arguments by value, as the fixture outlives this call. Implementation 2
        // gets a variable name because an application variable without one would be reported.
        return Fixture([=](ObjectDataBase& db) {
            addList(db, 0, 0x1280, 9,
                    {mappable(sub(U32, "rw", "0x600", implementation, implementation == 2 ? "sdoClientCob" : ""))});
            addPdo(db, 0, 0x1400, "$NODEID+0x200", {"0x12800120"}, access);
        });
    };
    QTest::newRow("static mapping of a service variable")
        << quint8(0) << mappedService(0, "const") << false << 1
        << QStringList{error("Object 0x1600 of line 0 maps 0x1280:1, whose value the object dictionary keeps in no "
                             "variable a mapping table can point to.")};
    QTest::newRow("static mapping of an application variable")
        << quint8(0) << mappedService(2, "const") << false << 0 << QStringList{};
    QTest::newRow("dynamic mapping of a service variable")
        << quint8(0) << mappedService(0, "rw") << false << 0 << QStringList{};
}

} // namespace

void tst_ModelChecks::canopenLine_data()
{
    QTest::addColumn<quint8>("line");
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<bool>("disableCorrection");
    QTest::addColumn<int>("errors");
    QTest::addColumn<QStringList>("messages");

    const QStringList none;

    QTest::newRow("clean") << quint8(0) << Fixture([](ObjectDataBase&) {}) << false << 0 << none;
    QTest::newRow("clean on line 2") << quint8(2) << Fixture([](ObjectDataBase&) {}) << false << 0 << none;

    canopenValueRows();
    canopenCommunicationRows();
    canopenServiceRows();
    canopenIdentityRows();
    canopenObjectRows();
    canopenNameRows();
    canopenTypeRows();
    canopenPredefinedRows();
    canopenPdoRows();
    canopenPdoMappingRows();
    canopenSrdoRows();
}

void tst_ModelChecks::canopenLine()
{
    QFETCH(quint8, line);
    QFETCH(Fixture, fixture);
    QFETCH(bool, disableCorrection);
    QFETCH(int, errors);
    QFETCH(QStringList, messages);

    // In their turn, and checked ahead on helper threads.
    for (const int helpers : {0, 3}) {
        // A fresh database for each mode, because a check may correct the data and the second mode
        // would then start from something else. Both modes have to give the same texts in the same
        // order.
        ObjectDataBase db;
        prepare(db);
        // Builds the lines below the tested one as well, so the project has no gap in its lines.
        // The fixture runs afterwards and can delete or replace base objects.
        for (quint8 l = 0; l <= line; ++l)
            buildCanopenLine(db, l);
        fixture(db);
        setDisableAutoCorrection(disableCorrection);

        QStringList seen;
        const int result = runCanopen(db, line, &seen, nullptr, helpers);
        QVERIFY2(sameMessages(seen, messages), qPrintable(QStringLiteral("helpers: %1").arg(helpers)));
        QCOMPARE(result, errors);
    }
}

// Default values and data types against what the stack's tables can hold:
// a node-ID only as the node-ID plus a number, a value only where a table
// has room for its type.
void tst_ModelChecks::storedValueForms_data()
{
    QTest::addColumn<quint8>("line");
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<bool>("disableCorrection");
    QTest::addColumn<int>("errors");
    QTest::addColumn<QStringList>("messages");

    const QString rw = QStringLiteral("rw");
    // The text at position i becomes the default of 0x2000 + i, so a row can be read off by
    // position: the third text belongs to 0x2002. The first one takes the place of the base object
    // 0x2000.
    auto values = [rw](quint16 type, const QStringList& texts) {
        return Fixture([=](ObjectDataBase& db) {
            for (int i = 0; i < texts.size(); ++i)
                addVar(db, 0, quint16(0x2000 + i), sub(type, rw, texts.at(i)));
        });
    };
    // The value is quoted with angle brackets escaped, so callers pass "$NODEID*&lt;2&gt;" for the
    // stored text "$NODEID*<2>".
    auto noForm = [](const QString& index, const QString& value) {
        return error(QStringLiteral("Value conversion failed with Object 0x%1-0x00: the default value '%2' names the "
                                    "node-ID in a form the stack cannot hold (use $NODEID+number).")
                         .arg(index, value));
    };
    // Either order, blanks around the parts, decimal, hexadecimal, a leading zero and the node-ID
    // alone can be stored.
    QTest::newRow("node-ID plus a number, either way round")
        << quint8(0)
        << values(U32, {"$NODEID+0x180", "0x580+$NODEID", "1280 + $NODEID", "$NODEID", " $NODEID + 0600 ",
                        "0x80000180+$NODEID"})
        << false << 0 << QStringList();
    // Each text breaks the form in one way: a factor, trailing characters, a second number, a
    // suffix, a second node-ID or a minus sign. All eight are refused with the same reason.
    QTest::newRow("node-ID in other forms")
        << quint8(0)
        << values(U32, {"$NODEID*1000000000", "$NODEID+1;2", "$NODEID+0x180+1", "2*$NODEID", "$NODEID+abc",
                        "$NODEID+0x180u", "$NODEID+$NODEID", "$NODEID-1"})
        << false << 8
        << QStringList{noForm("2000", "$NODEID*1000000000"), noForm("2001", "$NODEID+1;2"),
                       noForm("2002", "$NODEID+0x180+1"), noForm("2003", "2*$NODEID"), noForm("2004", "$NODEID+abc"),
                       noForm("2005", "$NODEID+0x180u"), noForm("2006", "$NODEID+$NODEID"),
                       noForm("2007", "$NODEID-1")};
    QTest::newRow("node-ID in a UNSIGNED8 and a UNSIGNED64")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               addVar(db, 0, 0x2000, sub(U8, rw, QStringLiteral("$NODEID")));
               addVar(db, 0, 0x2001, sub(U64, rw, QStringLiteral("$NODEID*<2>")));
           })
        << false << 1 << QStringList{noForm("2001", "$NODEID*&lt;2&gt;")};

    // The message points to the virtual object as the way out, and the row after the next one
    // takes that way with implementation 3 and expects no error.
    auto noStorage = [](const QString& where, const QString& type) {
        return error(QStringLiteral("Object 0x%1: The data type %2 cannot be stored in the object dictionary. Use "
                                    "the implementation type 'Virtual Object' instead (gen_vobjdict.c serves it).")
                         .arg(where, type));
    };
    constexpr quint16 REAL64 = 17;
    constexpr quint16 INTEGER48 = 19;
    constexpr quint16 UNSIGNED56 = 26;
    QTest::newRow("types without storage")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               // Three implementation types are tried, managed variable, managed const and
               // application variable, and none of them helps a type without storage. 13 is
               // reported as TIME_DIFFERENCE.
               addList(db, 0, 0x2000, 9,
                       {sub(REAL64, rw, QStringLiteral("1.5")), sub(INTEGER48, QStringLiteral("ro"), QStringLiteral("-3"), 1),
                        sub(UNSIGNED56, rw, QStringLiteral("7"), 2, QStringLiteral("wide"))});
               addVar(db, 0, 0x2001, sub(13, rw, QString()));
           })
        << false << 4
        << QStringList{noStorage("2000-0x01", "REAL64"), noStorage("2000-0x02", "INTEGER48"),
                       noStorage("2000-0x03", "UNSIGNED56"), noStorage("2001-0x00", "TIME_DIFFERENCE")};
    // The application serves a virtual object's value itself.
    QTest::newRow("types without storage as virtual objects")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               addList(db, 0, 0x2000, 9, {sub(REAL64, rw, QStringLiteral("1.5"), 3), sub(INTEGER48, rw, QString(), 3)});
           })
        << false << 0 << QStringList();

    // Numbers that a data type cannot hold would be cut in gen_objdict.c:
    // each is refused with its object, sub-index and field.
    auto misfit = [](const QString& where, const QString& what, const QString& value, const QString& type,
                     const QString& range) {
        // The value is quoted after trimming, so " 0x1FF" is expected as 0x1FF, in the notation of
        // the project and not as a converted number.
        return error(QStringLiteral("Object 0x%1: The %2 '%3' does not fit the data type %4 (%5).")
                         .arg(where, what, value, type, range));
    };
    constexpr quint16 BOOLEAN = 1;
    constexpr quint16 I8 = 2;
    constexpr quint16 UNSIGNED2 = 100;
    QTest::newRow("default values outside their data types")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               // Most values lie one step outside: 256 for UNSIGNED8, -32769 for INTEGER16, 128
               // for INTEGER8, 4 for two bits. For a node-ID expression the number part is tested,
               // and 0x100000000 is one above the 32-bit maximum. The row runs without correction,
               // as the count of 0x2008 would otherwise be replaced before it could be refused.
               addVar(db, 0, 0x2000, sub(U8, rw, QStringLiteral("256")));
               addVar(db, 0, 0x2001, sub(U8, rw, QStringLiteral(" 0x1FF")));
               addVar(db, 0, 0x2002, sub(U16, rw, QStringLiteral("99999999999")));
               addVar(db, 0, 0x2003, sub(I16, rw, QStringLiteral("-32769")));
               addVar(db, 0, 0x2004, sub(I8, rw, QStringLiteral("128")));
               addVar(db, 0, 0x2005, sub(BOOLEAN, rw, QStringLiteral("2")));
               addVar(db, 0, 0x2006, sub(UNSIGNED2, rw, QStringLiteral("4")));
               addVar(db, 0, 0x2007, sub(U32, rw, QStringLiteral("$NODEID+0x100000000")));
               addList(db, 0, 0x2008, 8, {sub(U8, rw, QStringLiteral("1"))});
               setSubField(db, 0, 0x2008, 0, [](Sub& data) { data.defaultvalue = QStringLiteral("99999999999"); });
           })
        << true << 9
        << QStringList{misfit("2000-0x00", "default value", "256", "UNSIGNED8", "0 to 255"),
                       misfit("2001-0x00", "default value", "0x1FF", "UNSIGNED8", "0 to 255"),
                       misfit("2002-0x00", "default value", "99999999999", "UNSIGNED16", "0 to 65535"),
                       misfit("2003-0x00", "default value", "-32769", "INTEGER16", "-32768 to 32767"),
                       misfit("2004-0x00", "default value", "128", "INTEGER8", "-128 to 127"),
                       misfit("2005-0x00", "default value", "2", "BOOLEAN", "0 to 1"),
                       misfit("2006-0x00", "default value", "4", "UNSIGNED2", "0 to 3"),
                       misfit("2007-0x00", "default value", "$NODEID+0x100000000", "UNSIGNED32", "0 to 4294967295"),
                       misfit("2008-0x00", "default value", "99999999999", "UNSIGNED8", "0 to 255")};
    QTest::newRow("limits outside their data type, and values at its edges")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               applySettings(db, {QStringLiteral("G:limit_check=1")});
               // One Sub is reused and changed between the calls. addVar() passes it on for
               // storing at each step, so the order matters: first both limits are outside
               // UNSIGNED16, then the high limit means "none", and last the limits are not in use
               // and their values no longer count.
               Sub limited = sub(U16, rw, QStringLiteral("5"));
               limited.limitineds = true;
               limited.lowlimit = QStringLiteral("-1");
               limited.uplimit = QStringLiteral("0x10000");
               addVar(db, 0, 0x2000, limited);
               // No limit: the high limit 0x7FFFFF; limits not in use.
               limited.uplimit = QStringLiteral("0x7FFFFF");
               limited.lowlimit = QStringLiteral("0");
               addVar(db, 0, 0x2001, limited);
               limited.limitineds = false;
               limited.uplimit = QStringLiteral("99999999");
               addVar(db, 0, 0x2002, limited);
               addVar(db, 0, 0x2003, sub(U8, rw, QStringLiteral("0xFF")));
               addVar(db, 0, 0x2004, sub(I8, rw, QStringLiteral("-128")));
               // 0x80 is accepted for INTEGER8 as a bit pattern of 8 bits, although the decimal
               // 128 is refused in the row above.
               addVar(db, 0, 0x2005, sub(I8, rw, QStringLiteral("0x80")));
               addVar(db, 0, 0x2006, sub(U64, rw, QStringLiteral("18446744073709551615")));
               addVar(db, 0, 0x2007, sub(U32, rw, QStringLiteral("$NODEID+0x180")));
           })
        << false << 2
        << QStringList{misfit("2000-0x00", "low limit", "-1", "UNSIGNED16", "0 to 65535"),
                       misfit("2000-0x00", "high limit", "0x10000", "UNSIGNED16", "0 to 65535")};
}

void tst_ModelChecks::storedValueForms()
{
    // QFETCH reads the row of the test that is running, so the shared body works on this table.
    // The columns of both tables must therefore stay the same in name and type.
    canopenLine();
}

// ---- auto-correction ------------------------------------------------------------

void tst_ModelChecks::autoCorrection_data()
{
    // There is no column for the error count or the full message list: the test looks for the one
    // correction message and for the stored result at index and subIndex.
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<quint16>("index");
    QTest::addColumn<quint8>("subIndex");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("correctedValue");
    QTest::addColumn<int>("correctedImplementation");

    const QString rw = QStringLiteral("rw");
    QTest::newRow("array count set to the highest sub-index")
        << Fixture([=](ObjectDataBase& db) {
               // The list has two entries and the count 2. Sub-index 5 is added afterwards, so the
               // count becomes 5, the highest sub-index, and not 3, the number of entries.
               addList(db, 0, 0x2001, 8, {sub(U8, rw, "0"), sub(U8, rw, "0")});
               addSub(db, 0, 0x2001, 5, sub(U8, rw, "0"));
           })
        << quint16(0x2001) << quint8(0)
        << "<i>Corrected: Object 0x2001</i>: The value of subindex 0 does not fit to the highest subindex." << "5" << 1;
    QTest::newRow("static mapping count corrected")
        << Fixture([](ObjectDataBase& db) {
               // The count 3 is lowered to 2, as only two mapping entries exist. For a static
               // mapping the count cannot change at run time, so it has to match.
               addPdo(db, 0, 0x1800, "$nodeid+0x180", {"0x20000008", "0x20000008"}, "const", 3);
           })
        << quint16(0x1A00) << quint8(0)
        << "<i>Corrected: Object 0x1a00</i>: The value of subindex 0 does not fit to the highest subindex." << "2" << 1;
    QTest::newRow("const count becomes managed const")
        << Fixture([](ObjectDataBase& db) {
               addList(db, 0, 0x2001, 9, {sub(U8, "rw", "0")});
               // The count has const access but is stored as a managed variable. Only the
               // implementation changes, from 0 to 1; the value 1 is already right.
               setSubField(db, 0, 0x2001, 0, [](Sub& data) { data.implementation = 0; });
           })
        << quint16(0x2001) << quint8(0)
        << "<i>Corrected: Object 0x2001-0</i>:'Managed Const' is used as implementation type for this subindex." << "1"
        << 1;
    QTest::newRow("empty dynamic TPDO disabled")
        << Fixture([](ObjectDataBase& db) { addPdo(db, 0, 0x1800, "$nodeid+0x180", {"0x20000008"}, "rw", 0); })
        << quint16(0x1800) << quint8(1)
        << "<i>Corrected: Object 0x1800</i>: The COB-ID of this PDO has been disabled ($nodeid+0x80000180), because it "
           "does not contain active mapping entries."
        << "$nodeid+0x80000180" << 0;
    QTest::newRow("empty dynamic TPDO disabled, node id after the number")
        << Fixture([](ObjectDataBase& db) { addPdo(db, 0, 0x1800, "0x180+$NODEID", {"0x20000008"}, "rw", 0); })
        << quint16(0x1800) << quint8(1)
        << "<i>Corrected: Object 0x1800</i>: The COB-ID of this PDO has been disabled (0x80000180+$NODEID), because it "
           "does not contain active mapping entries."
        << "0x80000180+$NODEID" << 0;
}

void tst_ModelChecks::autoCorrection()
{
    QFETCH(Fixture, fixture);
    QFETCH(quint16, index);
    QFETCH(quint8, subIndex);
    QFETCH(QString, message);
    QFETCH(QString, correctedValue);
    QFETCH(int, correctedImplementation);

    // The two bits of the mode are independent: bit 0 disables correction and bit 1 turns on three
    // helper threads. Mode 3 has both, so all four combinations are run.
    for (const int mode : {0, 1, 2, 3}) {
        const bool disable = mode & 1;
        const int helpers = mode & 2 ? 3 : 0;
        ObjectDataBase db;
        prepare(db);
        buildCanopenLine(db, 0);
        fixture(db);
        // Taken before the check so that the disabled modes can prove that nothing was written.
        Sub before;
        QVERIFY(db.getSubIndexData(0, index, subIndex, before));
        setDisableAutoCorrection(disable);

        QStringList seen;
        bool corrected = false;
        runCanopen(db, 0, &seen, &corrected, helpers);
        Sub after;
        QVERIFY(db.getSubIndexData(0, index, subIndex, after));
        // With correction off neither the flag nor the message nor the stored entry may show a
        // change. Other errors may be reported instead, and they are not examined here.
        if (disable) {
            QVERIFY(!corrected);
            QVERIFY(!seen.contains(message));
            QCOMPARE(after.defaultvalue, before.defaultvalue);
            QCOMPARE(after.implementation, before.implementation);
        } else {
            QVERIFY(corrected);
            // Exactly once, also with helpers: an object checked ahead and looked at again after a
            // correction must not be announced twice.
            QCOMPARE(seen.count(message), 1);
            QCOMPARE(after.defaultvalue, correctedValue);
            QCOMPARE(int(after.implementation), correctedImplementation);
            // A second run finds nothing left to correct.
            seen.clear();
            corrected = false;
            // The same database again. The correction has to be stored and complete, otherwise
            // each run would correct it anew.
            runCanopen(db, 0, &seen, &corrected, helpers);
            QVERIFY(!corrected);
        }
    }
}

void tst_ModelChecks::emcyRoutingReportedOncePerRun()
{
    ObjectDataBase db;
    prepare(db);
    buildCanopenLine(db, 0);
    buildCanopenLine(db, 1);
    // Routing needs an emergency producer and a consumer. Only 0x1014, the producer, is added, so
    // the condition fails for the project and not for one line in particular.
    applySettings(db, {QStringLiteral("G:emcy_routing=1")});
    addVar(db, 0, 0x1014, sub(U32, QStringLiteral("rw"), QStringLiteral("$NODEID+0x80")));

    const QString routing = error(QStringLiteral("Both EMCY producer objects and EMCY consumer objects must be present "
                                                 "to use EMCY routing."));
    // One checker for both lines, since it is the checker that remembers having reported the
    // finding. With one checker per line it would appear twice.
    ModelChecker checker;
    QStringList seen;
    connect(&checker, &ModelChecker::newError, this, [&seen](const QString& text) { seen.append(text); });
    bool corrected = false;
    // The sum is compared, so it does not matter which of the two calls comes first or counts the
    // error.
    QCOMPARE(checker.checkCANopenLine(0, &db, &corrected) + checker.checkCANopenLine(1, &db, &corrected), 1);
    QCOMPARE(seen, QStringList{routing});

    // With a consumer somewhere in the project routing is possible.
    addList(db, 1, 0x1028, 8, {sub(U32, QStringLiteral("rw"), QStringLiteral("0x81"))});
    ModelChecker next;
    QCOMPARE(next.checkCANopenLine(0, &db, &corrected), 0);
}

// A line of many objects (several chunks of the threads) with findings in
// every pass, a correction half way and a script expression: checked ahead
// it reports what the check in turn reports, in the same order, and
// corrects the same object.
void tst_ModelChecks::objectsCheckedAhead_data()
{
    QTest::addColumn<bool>("disableCorrection");
    QTest::newRow("corrections") << false;
    QTest::newRow("no corrections") << true;
}

void tst_ModelChecks::objectsCheckedAhead()
{
    QFETCH(bool, disableCorrection);
    const QString rw = QStringLiteral("rw");
    // Called once per mode, it builds two equal databases, because a correction in the first run
    // would change the data for the second. It also sets the correction flag, which must be in
    // place before the check.
    const auto build = [&](ObjectDataBase& db) {
        prepare(db);
        buildCanopenLine(db, 0);
        // 160 objects, with "at" running from 0 to 159. The findings are spread by remainders so
        // that they fall into different parts of the range and the order of the merged results is
        // put to the test.
        for (quint16 index = 0x2001; index <= 0x20A0; ++index) {
            const int at = index - 0x2001;
            if (at == 77) {
                // Object 0x204E, near the middle: count 2 but highest sub-index 5. Results worked
                // out ahead have to remain right for the objects behind it once this one has been
                // corrected.
                addList(db, 0, index, 8, {sub(U8, rw, "0"), sub(U8, rw, "0")});
                addSub(db, 0, index, 5, sub(U8, rw, "0"));
            } else if (at == 111) {
                addObject(db, 0, index, 7, QStringLiteral("Obj_{unknownObject}"));
                addSub(db, 0, index, 0, sub(U8, rw, "0"));
            } else {
                // The periods 13, 17 and 60 produce the findings that are looked up below: 156 is
                // a multiple of 13 and gives 0x209D the value "abc", 17 gives 0x2012 the access
                // "rx", and 159 shares var_39 with 39, that is 0x20A0 with 0x2028.
                const QString value = at % 13 == 0 ? QStringLiteral("abc") : QString::number(at % 7);
                const QString access = at % 17 == 0 ? QStringLiteral("rx") : rw;
                addVar(db, 0, index, sub(U8, access, value, 2, QStringLiteral("var_%1").arg(at % 60)));
            }
        }
        setDisableAutoCorrection(disableCorrection);
    };
    QStringList messages[2];
    int errors[2] = {};
    bool corrected[2] = {};
    QString count[2];
    for (int mode = 0; mode < 2; ++mode) {
        ObjectDataBase db;
        build(db);
        // Mode 0 checks in turn and serves as the reference, mode 1 uses three helpers. The rest
        // of the test compares the second with the first.
        errors[mode] = runCanopen(db, 0, &messages[mode], &corrected[mode], mode == 0 ? 0 : 3);
        count[mode] = db.getSubIndexValue(0, 0x2001 + 77, 0);
    }
    QVERIFY(sameMessages(messages[1], messages[0]));
    QCOMPARE(errors[1], errors[0]);
    QCOMPARE(corrected[1], corrected[0]);
    QCOMPARE(count[1], count[0]);
    // Every pass found something.
    QVERIFY(messages[0].contains(error("Value conversion failed with Object 0x209d-0x00.")));
    QVERIFY(messages[0].contains(error("Object 0x2012-0x00: The access type 'rx' is invalid. Use ro, rw, const, wo, "
                                       "rww or rwr instead.")));
    QVERIFY(messages[0].contains(
        boldWarning("Object 0x20a0-0x00: Variable name 'var_39' is already used by object 0x2028-0x00.")));
    QVERIFY(messages[0].contains(scriptFailure("Object 0x2070", "Obj_{unknownObject}", "unknownObject")));
    // The flag and the count show whether the correction took place: 5 when it is allowed, and the
    // original 2 when it is disabled.
    QCOMPARE(corrected[0], !disableCorrection);
    QCOMPARE(count[0], disableCorrection ? QStringLiteral("2") : QStringLiteral("5"));
}

// ---- stack installation ---------------------------------------------------------

void tst_ModelChecks::stackVersion_data()
{
    QTest::addColumn<QString>("stackPath");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("errors");
    QTest::addColumn<QStringList>("messages");

    const QStringList none;
    // Expected when a feature info file gives no version at all, because the element is missing or
    // the XML breaks off. A version that can be read but differs from 4.3 leads to the other text,
    // whether it is lower or higher.
    const QString older = redError(QStringLiteral("Version of installed stack does not fit. It requires an older version "
                                                  "of the tool. Cannot generate files."));
    const QString newer = redError(QStringLiteral("Version of installed stack does not fit. It requires tool version %1. "
                                                  "Cannot generate files. This is version 4.3."));
    // Two informational texts for one finding. Without a path the check is skipped and the count
    // stays 0.
    const QStringList noPath = {"Info: Path to protocol stack not specified. Cannot check if generated code fits to "
                                "installed stack/framework.",
                                "Specify path to protocol stack at Options -> Settings."};

    // files: "name=content"; "@" in stackPath stands for the stack folder.
    QTest::newRow("same version") << "@" << QStringList{"a_featureinfo_x.xml=4.3"} << 0 << none;
    QTest::newRow("version with blanks") << "@" << QStringList{"a_featureinfo_x.xml= 4.3\n"} << 0 << none;
    QTest::newRow("older stack") << "@" << QStringList{"a_featureinfo_x.xml=4.2"} << 1 << QStringList{newer.arg("4.2")};
    QTest::newRow("older stack with three parts") << "@" << QStringList{"a_featureinfo_x.xml=3.10.1"} << 1
                                                  << QStringList{newer.arg("3.10.1")};
    QTest::newRow("newer stack") << "@" << QStringList{"a_featureinfo_x.xml=4.4"} << 1 << QStringList{newer.arg("4.4")};
    // The parts are compared as numbers in full: 4.10 is the minor version ten and must not be
    // mistaken for a shorter text such as 4.1.
    QTest::newRow("newer minor in two digits") << "@" << QStringList{"a_featureinfo_x.xml=4.10"} << 1
                                               << QStringList{newer.arg("4.10")};
    QTest::newRow("unreadable requirement") << "@" << QStringList{"a_featureinfo_x.xml=soon"} << 1
                                            << QStringList{newer.arg("soon")};
    // One fitting file is not enough. The second file lacks the element and makes the check fail.
    QTest::newRow("second file without the element")
        << "@" << QStringList{"a_featureinfo_1.xml=4.3", "b_featureinfo_2.xml"} << 1 << QStringList{older};
    QTest::newRow("file that is not XML")
        << "@" << QStringList{"a_featureinfo_1.xml=<<"} << 1 << QStringList{older};
    // Both files ask for another version, but the files are read in order and the first mismatch
    // ends the check, so 6.0 is not mentioned.
    QTest::newRow("only the first mismatch is reported")
        << "@" << QStringList{"a_featureinfo_1.xml=5.0", "b_featureinfo_2.xml=6.0"} << 1 << QStringList{newer.arg("5.0")};
    // The name has to match the pattern in full: featureinfo.xml lacks the underscores and the
    // other file the .xml ending. Their 9.9 is therefore not read, and the user is told that
    // nothing could be checked.
    QTest::newRow("other files are ignored") << "@" << QStringList{"featureinfo.xml=9.9", "a_featureinfo_1.txt=9.9"} << 0
                                             << QStringList{"Info: No *_featureinfo_*.xml file found in protocol stack "
                                                            "folder @. Cannot check if generated code fits to installed "
                                                            "stack/framework."};
    QTest::newRow("no stack path") << "" << none << 0 << noPath;
    // A folder that does not exist is treated like a path that was not given. The next row shows
    // that a relative path starts at the project folder, where "stack" does exist.
    QTest::newRow("relative path to a missing folder") << "missing/stack" << none << 0 << noPath;
    QTest::newRow("relative path") << "stack" << QStringList{"a_featureinfo_x.xml=4.4"} << 1
                                   << QStringList{newer.arg("4.4")};
}

void tst_ModelChecks::stackVersion()
{
    QFETCH(QString, stackPath);
    QFETCH(QStringList, files);
    QFETCH(int, errors);
    QFETCH(QStringList, messages);

    // The stack folder is "stack" inside the project folder.
    QTemporaryDir projectDir;
    // The folder has to exist before its canonical path is asked for, since Qt returns an empty
    // string for a missing one. The canonical form resolves links in the temporary path, so that
    // the folder named in the message can be compared as text.
    QVERIFY(QDir(projectDir.path()).mkdir(QStringLiteral("stack")));
    const QString stackDir = QFileInfo(projectDir.filePath(QStringLiteral("stack"))).canonicalFilePath();
    for (const QString& file : files) {
        // Splits "name=content". A name without an equal sign gets a file without the version
        // element, and the content "<<" stands for XML that breaks off after the opening tags.
        const QString name = file.section(QLatin1Char('='), 0, 0);
        const bool hasVersion = file.contains(QLatin1Char('='));
        const QByteArray version = file.section(QLatin1Char('='), 1).toUtf8();
        const QByteArray content = version == "<<" ? QByteArray("<featureinfo><required_tool_version>")
                                   : hasVersion    ? featureInfo(version)
                                                   : QByteArray("<featureinfo><stack>core</stack></featureinfo>");
        writeFile(stackDir + QLatin1Char('/') + name, content);
    }

    ObjectDataBase db;
    prepare(db);
    buildCanopenLine(db, 0);
    // Replaces the path from prepare(), which would lead to the fitting stack in mStackDir. Paths
    // other than "@" are stored as they are, so that relative ones reach the checker unchanged.
    db.setMiscSetting(QStringLiteral("costackpath"), stackPath == QLatin1String("@") ? stackDir : stackPath);

    ModelChecker checker;
    QStringList seen;
    connect(&checker, &ModelChecker::newError, this, [&seen](const QString& text) { seen.append(text); });
    // Runs first and on the same checker, because checkCANopenLine() has no parameter for the
    // project folder that relative paths start from. Its result must be 0; the stack is judged by
    // the line check.
    QCOMPARE(checker.checkProject(&db, projectDir.path()), 0);
    bool corrected = false;
    const int result = checker.checkCANopenLine(0, &db, &corrected);
    QCOMPARE(result, errors);
    // The folder is known only at run time, so the placeholder is replaced in a copy of the
    // expected list. Both calls feed the same list, and so an unexpected message of the project
    // check would show up here too.
    QVERIFY(sameMessages(seen, QStringList(messages).replaceInStrings(QStringLiteral("folder @."),
                                                                      QStringLiteral("folder %1.").arg(stackDir))));
}

void tst_ModelChecks::cutToolVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("cut");

    // Everything after the second part is dropped, and a version with fewer parts stays as it is.
    // The stack requirement is compared with this short form.
    QTest::newRow("three parts") << "4.3.2" << "4.3";
    QTest::newRow("two parts") << "4.3" << "4.3";
    QTest::newRow("four parts") << "4.3.2.1" << "4.3";
    QTest::newRow("one part") << "4" << "4";
}

void tst_ModelChecks::cutToolVersion()
{
    QFETCH(QString, version);
    QFETCH(QString, cut);
    QCOMPARE(ModelChecker::cutToolVersion(version), cut);
}

// ---- J1939 line -------------------------------------------------------------------

namespace {

void j1939SettingRows()
{
    // A blank additional_cob_count counts as not given, which dynamic PGN support does not allow.
    // Three texts but two errors, as the group filter is only a warning.
    QTest::newRow("driver settings")
        << quint8(0) << settings({"G:sorted_coblist=1", "G:drv_group_filter=0x1", "J:dynsupport=1", "G:additional_cob_count= "})
        << 2
        << QStringList{error("Sorted COB list may not used with J1939 projects."),
                       boldWarning("Group filter is only useful for CANopen or mixed projects."),
                       error("Additional COBs need to be specific with dynamic PGN support.")};
    // Every identity value is emptied, the function by a blank instead of nothing, and each one
    // gives its own error. The order is that of the checks and not of the settings.
    QTest::newRow("identity missing")
        << quint8(0)
        << settings({"J:identitynumber=", "J:manufacturercode=", "J:ecuinstance=", "J:functioninstance=", "J:function= ",
                     "J:vehiclesystem=", "J:vehicleinstance=", "J:industrygroup=", "J:startaddress="})
        << 9
        << QStringList{error("Identity number not defined in J1939 configuration tab for line 0."),
                       error("Manufacturer code not defined in J1939 configuration tab for line 0."),
                       error("ECU instance not defined in J1939 configuration tab for line 0."),
                       error("Function instance not defined in J1939 configuration tab for line 0"),
                       error("Function not defined in J1939 configuration tab for line 0."),
                       error("Vehicle system not defined in J1939 configuration tab for line 0."),
                       error("Vehicle instance not defined in J1939 configuration tab for line 0."),
                       error("Industry Group not defined in J1939 configuration tab for line 0."),
                       error("An address needs to defined in the J1939 configuration for line 0.")};
    QTest::newRow("identity of line 1 from the per-line list")
        << quint8(1) << settings({"J:identitynumber=1,2", "J:startaddress=128,"}) << 1
        << QStringList{error("An address needs to defined in the J1939 configuration for line 1.")};
    QTest::newRow("manufacturer code of the maker")
        << quint8(0) << settings({QStringLiteral("J:manufacturercode=%1").arg(ModelChecker::MakerJ1939ManufacturerCode)})
        << 0
        << QStringList{QStringLiteral("<strong>Warning: The manufacturer code %1 (Brisal Systems) is reserved for the "
                                      "maker of the tool and may not be used for production.</strong>")
                           .arg(ModelChecker::MakerJ1939ManufacturerCode)};
    QTest::newRow("stack PGNs in the signal definitions")
        << quint8(0) << Fixture([](ObjectDataBase& db) {
               // This PGN has no SPNs, but only the error about the special PGN is expected: it is
               // not examined any further. The line break at the end is part of the message.
               addPgn(db, 0, 0xEA00, RX, "Request");
               addPgn(db, 0, 0x0E00, TX, "Proprietary");
               addSpn(db, 0, 0x0E00, TX, 7, 0, "Value", U8, 0, 0);
           })
        << 2
        << QStringList{error("Special PGN 59904/0xea00 is handled by the J1939 stack directly and may not be included in "
                             "the signal definitions.\n"),
                       error("Special PGN 3584/0x0e00 is handled by the J1939 stack directly and may not be included in "
                             "the signal definitions.\n")};
}

void j1939ClaimRows()
{
    const QStringList none;

    // The address claim as a generation leaves it in the project.
    auto addressClaim = [](quint8 direction) {
        // The claim is built from the tables of AddressClaim itself, so the row follows them if a
        // field changes. The SPNs have implementation 0 and an empty variable name that is not
        // null, as addSpn() would make up a name otherwise.
        return Fixture([direction](ObjectDataBase& db) {
            ObjectDataBase::PGN record = AddressClaim::record();
            record.direction = direction;
            QVERIFY(db.addPGN(0, AddressClaim::Pgn, record));
            quint8 pos = 0;
            for (const AddressClaim::NameField& field : AddressClaim::nameFields)
                addSpn(db, 0, AddressClaim::Pgn, direction, field.spn, pos++, QLatin1String(field.name), field.dataType,
                       field.bitPosition, 0, 0, QString(""));
        });
    };
    const QString claimError = error("Special PGN 60928/0xee00 is handled by the J1939 stack directly and may not be "
                                     "included in the signal definitions.\n");
    // The accepted form is the complete claim for transmission. The same record for reception is
    // refused, and so is a claim with another name and a single field, although all three use the
    // same PGN.
    QTest::newRow("generated address claim") << quint8(0) << addressClaim(TX) << 0 << none;
    QTest::newRow("address claim received") << quint8(0) << addressClaim(RX) << 1 << QStringList{claimError};
    QTest::newRow("address claim of the user")
        << quint8(0) << Fixture([](ObjectDataBase& db) {
               addPgn(db, 0, AddressClaim::Pgn, TX, "Claim");
               addSpn(db, 0, AddressClaim::Pgn, TX, 2837, 0, "Identity Number", 119, 0, 0, 0, "");
           })
        << 1 << QStringList{claimError};
    // The missing name is a warning and the missing SPNs an error, so two texts go with a count of
    // 1.
    QTest::newRow("PGN without name and without SPNs")
        << quint8(0) << Fixture([](ObjectDataBase& db) { addPgn(db, 0, 65281, RX, ""); }) << 1
        << QStringList{boldWarning("The PGN 65281 des not have a name."),
                       error("PG (65281/0xff01) does not contain any SPNs.")};
    QTest::newRow("safety PGN without safety type")
        << quint8(0) << Fixture([](ObjectDataBase& db) {
               applySettings(db, {"J:safetysupport=1"});
               // Marked as safe but with safety type 0, meaning that none was chosen. The SPN is
               // added so that the PGN is complete in other respects.
               addPgn(db, 0, 2560, TX, "Safe", 1, 0);
               addSpn(db, 0, 2560, TX, 100, 0, "Value", U8, 0, 0);
           })
        << 1 << QStringList{error("PG (2560/0x0a00) A safety type needs to be assigned to this PGN.")};
    QTest::newRow("safety type for CAN FD on classic CAN")
        << quint8(0) << Fixture([](ObjectDataBase& db) {
               applySettings(db, {"J:safetysupport=1"});
               // Safety type 3 needs CAN FD. The next row differs in G:canfd_supported=1 only and
               // passes.
               addPgn(db, 0, 2560, TX, "Safe", 1, 3);
               addSpn(db, 0, 2560, TX, 100, 0, "Value", U8, 0, 0);
           })
        << 1 << QStringList{error("PG (2560/0x0a00) This safety type is not supported with classical CAN.")};
    QTest::newRow("safety type for CAN FD on CAN FD")
        << quint8(0) << Fixture([](ObjectDataBase& db) {
               applySettings(db, {"J:safetysupport=1", "G:canfd_supported=1"});
               addPgn(db, 0, 2560, TX, "Safe", 1, 3);
               addSpn(db, 0, 2560, TX, 100, 0, "Value", U8, 0, 0);
           })
        << 0 << none;
}

void j1939TransportRows()
{
    const QStringList none;
    // Adds a safety PGN whose SPNs follow each other without gaps, the i-th at bit 8 x i. Their
    // size of 0 is taken from the data type, so with UNSIGNED8 the SPN count times 8 is the length
    // of the PGN.
    auto sdm = [](ObjectDataBase& db, int spnCount, quint8 implementation, quint16 type) {
        addPgn(db, 0, 2560, TX, "Safe", 1, 1);
        for (int i = 0; i < spnCount; ++i)
            addSpn(db, 0, 2560, TX, quint32(100 + i), quint8(i), "Value", type, quint16(8 * i), 0, implementation);
    };

    QTest::newRow("SDM with managed variable and string")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               applySettings(db, {"J:safetysupport=1"});
               // A managed variable (implementation 0) and a string, each forbidden in an SDM,
               // give one error per kind. At 8 + 16 = 24 bits the length is no third finding.
               sdm(db, 1, 0, U8);
               addSpn(db, 0, 2560, TX, 120, 1, "Text", VS, 8, 16);
           })
        << 2
        << QStringList{error("PG (2560/0x0a00) transmitted as SDM may not contain managed variables."),
                       error("PG (2560/0x0a00) contains unsuppported data types.")};
    // The SPNs are managed variables again, but with SHM support off the SDM rules are not applied
    // and a single warning takes their place.
    QTest::newRow("SDM without SHM support")
        << quint8(0) << Fixture([=](ObjectDataBase& db) { sdm(db, 3, 0, U8); }) << 0
        << QStringList{boldWarning("PG (2560/0x0a00) shall be transmitted as SDM but SHM support is not activated.")};
    QTest::newRow("SDM without SPNs and without SHM support")
        << quint8(0) << Fixture([](ObjectDataBase& db) { addPgn(db, 0, 2560, TX, "Safe", 1, 1); }) << 1
        << QStringList{error("PG (2560/0x0a00) does not contain any SPNs.")};
    QTest::newRow("SDM of 72 bits")
        << quint8(0) << Fixture([=](ObjectDataBase& db) {
               applySettings(db, {"J:safetysupport=1"});
               // Nine SPNs of 8 bits are 72 bits. That is too long for an SDM, and as a long PGN
               // it would also need a transport protocol, neither of which is switched on.
               sdm(db, 9, 2, U8);
           })
        << 2
        << QStringList{error("PG (2560/0x0a00) transmitted as SDM may not exceed 64 bit."),
                       error("Neither BAM nor TP.CMDT supported but PGNs with length > 64 bit defined.")};
    QTest::newRow("long PGN with BAM")
        << quint8(0) << Fixture([](ObjectDataBase& db) {
               applySettings(db, {"J:bamsupport=1"});
               // 8 bits of the base SPN and 60 more are 68, above 64. With BAM the long message
               // can be sent, so nothing is reported.
               addSpn(db, 0, 65280, TX, 2, 1, "Wide", OS, 8, 60);
           })
        << 0 << none;
    QTest::newRow("CMDT without packet count")
        << quint8(0) << settings({"J:cmdtsupport=1", "J:cmdtpackets=0"}) << 1
        << QStringList{error("CMDT packet count should not be 0 in J1939 configuration.")};
    QTest::newRow("CMDT with packet count") << quint8(0) << settings({"J:cmdtsupport=1", "J:cmdtpackets=16"}) << 0 << none;
}

void j1939SignalRows()
{
    const QStringList none;

    QTest::newRow("SPN names and variable names")
        << quint8(0) << Fixture([](ObjectDataBase& db) {
               // A name or variable name of blanks counts as missing. The name of SPN 3 is trimmed
               // first, so " 1st value" is recognised as starting with a digit. Only the missing
               // variable name is an error.
               addSpn(db, 0, 65280, TX, 2, 1, "  ", U8, 8, 0);
               addSpn(db, 0, 65280, TX, 3, 2, " 1st value", U8, 16, 0, 2, "  ");
           })
        << 1
        << QStringList{boldWarning("The SPN 2 in PGN 65280 needs a name."),
                       error("The SPN 3 in PGN 65280 needs a variable name."),
                       boldWarning("The name of SPN 3 in PGN 65280 should not start with a number.")};
    QTest::newRow("overlapping SPNs")
        << quint8(0) << Fixture([](ObjectDataBase& db) {
               // Bits 8 to 15 and bits 8 to 11 share their start. Equal starts are no order error,
               // so the overlap warning is all that is expected.
               addSpn(db, 0, 65280, TX, 2, 1, "Second", U8, 8, 8);
               addSpn(db, 0, 65280, TX, 3, 2, "Third", U8, 8, 4);
           })
        << 0 << QStringList{boldWarning("SPN 3 in PGN 65280 overlaps in bit position with another SPN in the same PGN.")};
    QTest::newRow("SPN position not ascending")
        << quint8(0) << Fixture([](ObjectDataBase& db) {
               // The starts fall from 24 to 16 to 8, which gives two order errors. The fourth SPN
               // has 16 bits by its type, covers 8 to 23 and so overlaps the third one at 16 to
               // 23.
               addSpn(db, 0, 65280, TX, 2, 1, "Second", U8, 24, 8);
               addSpn(db, 0, 65280, TX, 3, 2, "Third", U8, 16, 8);
               addSpn(db, 0, 65280, TX, 4, 3, "Fourth", U16, 8, 0);
           })
        << 2
        << QStringList{error("The SPN 3 in PGN 65280: position not in ascending order."),
                       error("The SPN 4 in PGN 65280: position not in ascending order."),
                       boldWarning("SPN 4 in PGN 65280 overlaps in bit position with another SPN in the same PGN.")};
    QTest::newRow("variable names the generated code cannot hold")
        << quint8(0) << Fixture([](ObjectDataBase& db) {
               // Pointer members and array elements are accepted. Braces are not: v{1} is quoted
               // unchanged, so variable names of SPNs are not put through script substitution. A
               // keyword is refused also as a member, as in engine.int.
               addSpn(db, 0, 65280, TX, 2, 1, "Crafted", U8, 8, 8, 2, kCraftedName);
               addSpn(db, 0, 65280, TX, 3, 2, "Member", U8, 16, 8, 2, "engine->speed");
               addSpn(db, 0, 65280, TX, 4, 3, "Const", U8, 24, 8, 1, "limits[2]");
               addSpn(db, 0, 65280, TX, 5, 4, "Braces", U8, 32, 8, 2, "v{1}");
               addSpn(db, 0, 65280, TX, 6, 5, "Keyword", U8, 40, 8, 2, "for");
               addSpn(db, 0, 65280, TX, 7, 6, "Keyword member", U8, 48, 8, 2, "engine.int");
           })
        << 4
        << QStringList{noVariable("SPN 2 in PGN 65280", kCraftedName), noVariable("SPN 5 in PGN 65280", "v{1}"),
                       noVariable("SPN 6 in PGN 65280", "for"), noVariable("SPN 7 in PGN 65280", "engine.int")};
    QTest::newRow("PGN name with a failing script expression")
        << quint8(0) << Fixture([](ObjectDataBase& db) { addPgn(db, 0, 65300, RX, "In_{unknownName}"); }) << 2
        << QStringList{scriptFailure("PGN 65300", "In_{unknownName}", "unknownName"),
                       error("PG (65300/0xff14) does not contain any SPNs.")};
    // The generators name the objects of every line.
    QTest::newRow("object names with failing script expressions")
        << quint8(0) << Fixture([](ObjectDataBase& db) { addNamedObject(db, 0); }) << 3
        << QStringList{scriptFailure("Object 0x2000", "Obj_{unknownObject}", "unknownObject"),
                       scriptFailure("Object 0x2000-0x00", "Sub_{unknownSub}", "unknownSub"),
                       scriptFailure("Object 0x2000-0x00", "v_{unknownVariable}", "unknownVariable")};
    QTest::newRow("largest PGN and SPN numbers")
        << quint8(0) << Fixture([](ObjectDataBase& db) {
               // The largest numbers of 18 and 19 bits. The next row adds one to each, and both
               // are refused.
               addPgn(db, 0, 0x3FFFF, TX, "Top");
               addSpn(db, 0, 0x3FFFF, TX, 0x7FFFF, 0, "Top", U8, 0, 8);
           })
        << 0 << none;
    QTest::newRow("numbers and data type beyond what C can hold")
        << quint8(0) << Fixture([](ObjectDataBase& db) {
               // Four faults in two PGNs. The errors for SPNs come in ascending order of the PGN,
               // so the SPN of 65280 is reported before that of 262144, though it was added last.
               addPgn(db, 0, 0x40000, TX, "Wide");
               addSpn(db, 0, 0x40000, TX, 0x80000, 0, "Big", 0xFFFF, 0, 8);
               addSpn(db, 0, 65280, TX, 5, 1, "None", 0, 8, 8);
           })
        << 4
        << QStringList{error("PG (262144/0x40000): a PGN has 18 bits, its number may not exceed 262143 (0x3ffff)."),
                       error("The SPN 5 in PGN 65280 has the unknown data type code 0."),
                       error("The SPN 524288 in PGN 262144: an SPN has 19 bits, its number may not exceed 524287 "
                             "(0x7ffff)."),
                       error("The SPN 524288 in PGN 262144 has the unknown data type code 65535.")};
}

void j1939LimitRows()
{
    const QStringList none;

    // The priority is the top 3 bits of the CAN identifier.
    QTest::newRow("priorities the identifier cannot hold")
        << quint8(0) << Fixture([](ObjectDataBase& db) {
               // 7 is the highest priority that fits and passes; 8 and 12 fail. The PGN number is
               // 65290 plus the priority, so 65298 in a message points to 8 and 65302 to 12.
               for (const quint8 priority : {7, 8, 12}) {
                   ObjectDataBase::PGN data;
                   data.name = QStringLiteral("Prio");
                   data.number = 65290 + priority;
                   data.direction = TX;
                   data.priority = priority;
                   QVERIFY(db.addPGN(0, data.number, data));
                   addSpn(db, 0, data.number, TX, 2, 0, "Value", U8, 0, 8);
               }
           })
        << 2
        << QStringList{error("PG (65298/0xff12) of line 0 (transmit): the stored priority 8 does not fit the 3 bits of "
                             "the CAN identifier; use 0 to 7."),
                       error("PG (65302/0xff16) of line 0 (transmit): the stored priority 12 does not fit the 3 bits "
                             "of the CAN identifier; use 0 to 7.")};
    // A J1939 message carries at most 1785 bytes (14280 bits).
    const auto pastTheMessage = [](const char* spn, const char* first, const char* last) {
        // The last bit is named inclusively: start plus size minus 1, so 14280 with 8 bits ends at
        // 14287.
        return error(QStringLiteral("The SPN %1 in PGN 65280 occupies the bits %2 to %3, beyond the 14280 bits (1785 "
                                    "bytes) of the longest J1939 message.")
                         .arg(QLatin1String(spn), QLatin1String(first), QLatin1String(last)));
    };
    // Bits 14272 to 14279, the last 8 of the 14280. No transport protocol is on and yet nothing is
    // reported, since the length of the PGN is the sum of its SPN sizes, here 8 + 8 = 16 bits, and
    // not the end of the last one.
    QTest::newRow("SPN at the end of the longest message")
        << quint8(0) << Fixture([](ObjectDataBase& db) { addSpn(db, 0, 65280, TX, 2, 1, "Last", U8, 14272, 8); })
        << 0 << none;
    QTest::newRow("SPN past the longest message")
        << quint8(0) << Fixture([](ObjectDataBase& db) { addSpn(db, 0, 65280, TX, 2, 1, "Far", U8, 14280, 8); })
        << 1 << QStringList{pastTheMessage("2", "14280", "14287")};
    // The end is not cut to 16 bits, where it would overlap the first SPN.
    QTest::newRow("SPN past the largest bit position")
        << quint8(0) << Fixture([](ObjectDataBase& db) { addSpn(db, 0, 65280, TX, 2, 1, "Wrap", U16, 65535, 16); })
        << 1 << QStringList{pastTheMessage("2", "65535", "65550")};
    QTest::newRow("PGN longer than the longest message")
        << quint8(0) << Fixture([](ObjectDataBase& db) {
               applySettings(db, {"J:bamsupport=1"});
               // 8 bits of the base SPN plus 14280 make 14288 and exceed the message as a sum; the
               // SPN also ends at bit 14287. Both views are reported. BAM is on so that the
               // missing transport protocol is no third error.
               addSpn(db, 0, 65280, TX, 2, 1, "Text", OS, 8, 14280);
           })
        << 2
        << QStringList{error("PG (65280/0xff00) needs 14288 bits, more than the 14280 bits (1785 bytes) of the longest "
                             "J1939 message."),
                       pastTheMessage("2", "8", "14287")};
    QTest::newRow("variable name in both directions")
        << quint8(0) << Fixture([](ObjectDataBase& db) {
               // Both names are trimmed to "shared". The received PGN is taken first in spite of
               // its higher number, so the transmitted SPN is the one named as the repetition.
               addPgn(db, 0, 65300, RX, "Incoming");
               addSpn(db, 0, 65300, RX, 9, 0, "In", U8, 0, 0, 2, "shared ");
               addSpn(db, 0, 65280, TX, 2, 1, "Out", U8, 8, 0, 2, " shared");
           })
        << 0
        << QStringList{boldWarning("SPN 2 in PGN 65280: variable name 'shared' is already used by SPN 9 in PGN 65300.")};
}

} // namespace

void tst_ModelChecks::j1939Line_data()
{
    QTest::addColumn<quint8>("line");
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<int>("errors");
    QTest::addColumn<QStringList>("messages");

    const QStringList none;

    QTest::newRow("clean") << quint8(0) << Fixture([](ObjectDataBase&) {}) << 0 << none;

    j1939SettingRows();
    j1939ClaimRows();
    j1939TransportRows();
    j1939SignalRows();
    j1939LimitRows();
}

void tst_ModelChecks::j1939Line()
{
    QFETCH(quint8, line);
    QFETCH(Fixture, fixture);
    QFETCH(int, errors);
    QFETCH(QStringList, messages);

    ObjectDataBase db;
    prepare(db);
    applySettings(db, {"J:identitynumber=1,1", "J:manufacturercode=100,100", "J:ecuinstance=0,0",
                       "J:functioninstance=0,0", "J:function=0,0", "J:vehiclesystem=0,0", "J:vehicleinstance=0,0",
                       "J:industrygroup=0,0", "J:startaddress=128,129"});
    for (quint8 l = 0; l <= line; ++l) {
        if (!db.existsNode(l))
            QVERIFY(db.addNode(l, ObjectDataBase::NODE_DATA_T()));
        db.setGeneralSetting(QStringLiteral("line%1type").arg(l), QStringLiteral("2"));
        // The base PGN has one SPN at the bits 0 to 7. That is why the rows place their own SPNs
        // in 65280 from bit 8 on and number them from 2.
        addPgn(db, l, 65280, TX, "PropA");
        addSpn(db, l, 65280, TX, 1, 0, "Speed", U8, 0, 8);
    }
    fixture(db);

    // The lambda is run twice, once per source of data, and gets a new checker each time. Database
    // and line are captured from this function, which is still active while checkBothWays() runs.
    checkBothWays(db, messages, errors, [&db, line](ModelChecker& checker) {
        return checker.checkJ1939Line(quint8(line + 1), line, &db, kStackPgns);
    });
}

// ---- raw CAN line -----------------------------------------------------------------

void tst_ModelChecks::rawCanLine_data()
{
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<int>("errors");
    QTest::addColumn<QStringList>("messages");

    const QStringList none;
    QTest::newRow("clean") << Fixture([](ObjectDataBase&) {}) << 0 << none;
    QTest::newRow("object names with failing script expressions")
        << Fixture([](ObjectDataBase& db) { addNamedObject(db, 0); }) << 3
        << QStringList{scriptFailure("Object 0x2000", "Obj_{unknownObject}", "unknownObject"),
                       scriptFailure("Object 0x2000-0x00", "Sub_{unknownSub}", "unknownSub"),
                       scriptFailure("Object 0x2000-0x00", "v_{unknownVariable}", "unknownVariable")};
    QTest::newRow("identifier in both directions")
        << Fixture([](ObjectDataBase& db) {
               // The base message already sends 0x100, so receiving it makes the pair. 0x101 and
               // 0x20000101 differ in the extended flag and are two identifiers on the bus.
               addCanId(db, 0, 0x100, RX);
               addCanId(db, 0, 0x20000101, TX);
               addCanId(db, 0, 0x101, RX);
           })
        << 0
        << QStringList{boldWarning(QStringLiteral("CAN-ID 0x100 appears in both TX and RX \u2014 this is unusual and may "
                                                  "be a configuration error."))};
    const QString higher = QStringLiteral(" CAN-ID 0x%1 is higher then 0x7ff, but extended flag is not set.");
    QTest::newRow("identifiers above 0x7ff")
        << Fixture([](ObjectDataBase& db) {
               // 0x7FF is the largest identifier of 11 bits. 0x800 needs the extended flag, and
               // with the flag it passes.
               addCanId(db, 0, 0x7FF, RX);
               addCanId(db, 0, 0x800, RX);
               addCanId(db, 0, 0x20000800, TX);
           })
        << 1 << QStringList{redError(higher.arg("800"))};
    QTest::newRow("payload above 64 bits")
        << Fixture([](ObjectDataBase& db) {
               addCanId(db, 0, 0x200, TX);
               // 32 bits at 0 and 40 bits at 32 end at 72. Eight bytes are the limit of classic
               // CAN; the next row keeps the signals and turns on CAN FD.
               addSignal(db, 0, 0x200, TX, 0, "a", U32, 0, 32, "a");
               addSignal(db, 0, 0x200, TX, 1, "b", OS, 32, 40, "b");
           })
        << 1
        << QStringList{redError(QStringLiteral(" CAN-ID 0x200: signals require 72 bits but the maximum payload is 64 bits."))};
    QTest::newRow("payload above 64 bits on CAN FD")
        << Fixture([](ObjectDataBase& db) {
               applySettings(db, {"G:canfd_supported=1"});
               addCanId(db, 0, 0x200, TX);
               addSignal(db, 0, 0x200, TX, 0, "a", U32, 0, 32, "a");
               addSignal(db, 0, 0x200, TX, 1, "b", OS, 32, 40, "b");
           })
        << 0 << none;
    QTest::newRow("size from the data type")
        << Fixture([](ObjectDataBase& db) {
               // The signal starts at bit 56 and has 16 bits by its type, so 72 bits are required
               // although it is the only one. The identifier needs its flag in both calls, and the
               // message shows it without.
               addCanId(db, 0, 0x1ABCDEF | 0x20000000, RX);
               addSignal(db, 0, 0x1ABCDEF | 0x20000000, RX, 0, "wide", U16, 56, 0, "wide");
           })
        << 1
        << QStringList{redError(QStringLiteral(" CAN-ID 0x1abcdef: signals require 72 bits but the maximum payload is 64 "
                                               "bits."))};
    QTest::newRow("overlapping signals")
        << Fixture([](ObjectDataBase& db) {
               addCanId(db, 0, 0x300, RX);
               // The third signal covers the bits 4 to 11 and touches both others, 0 to 7 and 8 to
               // 15. It is reported once, not once per neighbour.
               addSignal(db, 0, 0x300, RX, 0, "first", U8, 0, 8, "first");
               addSignal(db, 0, 0x300, RX, 1, "second", U8, 8, 8, "second");
               addSignal(db, 0, 0x300, RX, 2, "third", U8, 4, 8, "third");
           })
        << 1
        << QStringList{redError(QStringLiteral(" Signal 'third' in CAN-ID 0x300 overlaps with another signal in the same "
                                               "message."))};
    QTest::newRow("variable name the generated code cannot hold")
        << Fixture([](ObjectDataBase& db) {
               addCanId(db, 0, 0x300, RX);
               // The same rules for names as for SPNs: an array element passes, while the text
               // that is no name and the keyword fail. The numbers 1 and 3 in the messages are the
               // positions 0 and 2.
               addSignal(db, 0, 0x300, RX, 0, "crafted", U8, 0, 8, kCraftedName);
               addSignal(db, 0, 0x300, RX, 1, "array", U8, 8, 8, "frame[1]");
               addSignal(db, 0, 0x300, RX, 2, "keyword", U8, 16, 8, "double");
           })
        << 2 << QStringList{noVariable("Signal # 1 in CAN-ID 0x300", kCraftedName),
                            noVariable("Signal # 3 in CAN-ID 0x300", "double")};
    QTest::newRow("unknown data type codes")
        << Fixture([](ObjectDataBase& db) {
               addCanId(db, 0, 0x300, RX);
               // The code 0 and the largest 16-bit code lie outside the known types. The bit size
               // is given explicitly, so the unknown type is the only finding.
               addSignal(db, 0, 0x300, RX, 0, "none", 0, 0, 8, "none");
               addSignal(db, 0, 0x300, RX, 1, "beyond", 0xFFFF, 8, 8, "beyond");
           })
        << 2
        << QStringList{redError(QStringLiteral(" Signal # 1 in CAN-ID 0x300 has the unknown data type code 0.")),
                       redError(QStringLiteral(" Signal # 2 in CAN-ID 0x300 has the unknown data type code 65535."))};
    QTest::newRow("variable name missing")
        << Fixture([](ObjectDataBase& db) {
               addCanId(db, 0, 0x300, RX);
               // Two blanks count as no name, and this gives the message about a missing name
               // instead of the one about a name that is no C variable.
               addSignal(db, 0, 0x300, RX, 2, "blank", U8, 0, 8, "  ");
           })
        << 1 << QStringList{redError(QStringLiteral(" Variable name missing for signal # 3 in CAN-ID 0x300"))};
    QTest::newRow("variable name in both directions")
        << Fixture([](ObjectDataBase& db) {
               addCanId(db, 0, 0x10, RX);
               // The names are equal after trimming. The two identifiers and directions differ, so
               // sharing a variable may be intended and is a warning only. The received signal
               // comes first and is the one referred to.
               addSignal(db, 0, 0x10, RX, 0, "in", U8, 0, 8, "dup");
               addCanId(db, 0, 0x20, TX);
               addSignal(db, 0, 0x20, TX, 2, "out", U8, 0, 8, " dup ");
           })
        << 0
        << QStringList{boldWarning(QStringLiteral("Signal 3 in CAN-ID 0x20: variable name 'dup' is already used by signal 1 "
                                                  "in CAN-ID 0x10."))};
}

void tst_ModelChecks::rawCanLine()
{
    QFETCH(Fixture, fixture);
    QFETCH(int, errors);
    QFETCH(QStringList, messages);

    ObjectDataBase db;
    prepare(db);
    db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("4"));
    addCanId(db, 0, 0x100, TX);
    addSignal(db, 0, 0x100, TX, 0, "sig", U8, 0, 8, "sig_a");
    fixture(db);

    checkBothWays(db, messages, errors, [&db](ModelChecker& checker) { return checker.checkRawCanLine(0, &db); });
}

// A main function with a QCoreApplication and no GUI, which is enough because the checker reports
// through a signal and opens no window.
QTEST_GUILESS_MAIN(tst_ModelChecks)
#include "tst_modelchecks.moc"
