// The MCP change tools answer with the model check of the whole project; a
// server that takes over the findings of lines the change did not touch
// answers every step of a session exactly as one that checks everything.

#include "mcptoolharness.h"

#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTest>

namespace {

using Step = QPair<QString, QJsonObject>;

// The value the direction argument takes for the PGNs and CAN IDs the project sends; steps on a
// received PGN write "Receive" out instead.
const QJsonValue kTx = QStringLiteral("Transmit");

// Line 0 CANopen, line 1 J1939, line 2 raw CAN, each with content and
// findings of its own (a missing vendor-ID, an SPN without variable name, a
// signal without variable name; two objects with one variable name, a
// default value that is no number, a name with a script expression; a PGN
// longer than 64 bits without a transport protocol).
// `general`: further GeneralSettings items ("J1939/" before a key: a
// J1939Settings item).
QString makeProject(const QString& path, const QMap<QString, QString>& general)
{
    // The database lives just for this function. What the servers later see is the file
    // saveDatabase writes, so nothing changed here after the save would reach them.
    ObjectDataBase db;
    if (!db.createNewDataBase())
        return QString();
    // Each write is chained as ok && write, so the first failure stops all later ones, and the
    // function returns an empty path. Opening an empty path fails, which ends the test at its
    // QVERIFY and not with a half-filled project.
    bool ok = true;
    // The prefix is cut off before the key is stored: "J1939/dynsupport" becomes the J1939 setting
    // "dynsupport", while a key without it, such as "emcy_routing", goes to the general settings
    // unchanged.
    const QString j1939 = QStringLiteral("J1939/");
    for (auto it = general.cbegin(); it != general.cend(); ++it) {
        if (it.key().startsWith(j1939))
            ok = ok && db.setJ1939Setting(it.key().mid(j1939.size()), it.value());
        else
            ok = ok && db.setGeneralSetting(it.key(), it.value());
    }
    for (quint8 line : {1, 2})
        ok = ok && db.addNode(line, ObjectDataBase::NODE_DATA_T());
    ok = ok && db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1"))
         && db.setGeneralSetting(QStringLiteral("line1type"), QStringLiteral("2"))
         && db.setGeneralSetting(QStringLiteral("line2type"), QStringLiteral("4"));
    // With both settings at "0" no transport protocol is there to carry a PGN of more than 64
    // bits, which is what turns the long PGN 0xFF02 below into a finding.
    ok = ok && db.setJ1939Setting(QStringLiteral("bamsupport"), QStringLiteral("0"))
         && db.setJ1939Setting(QStringLiteral("cmdtsupport"), QStringLiteral("0"));
    // Index 0x1018 is left out on purpose of the fixture: the missing vendor-ID is one of its
    // findings, and the "object dictionary" row adds that index later.
    for (quint16 index : {quint16(0x1000), quint16(0x1001), quint16(0x2000), quint16(0x2001), quint16(0x2002),
                          quint16(0x2003)}) {
        ObjectDataBase::INDEX_DATA_T object;
        // The index is written in hexadecimal, so 0x2000 is named "Object 2000". 0x2003 carries
        // the script expression {3*3} instead.
        object.name = index == 0x2003 ? QStringLiteral("Object {3*3}") : QStringLiteral("Object %1").arg(index, 0, 16);
        ObjectDataBase::SUBINDEX_DATA_T sub;
        sub.name = object.name;
        sub.datatype = 7;
        // Data type 7 is UNSIGNED32, so "many" on 0x2002 cannot be read as a value of it, while
        // "0" on the other objects can.
        sub.defaultvalue = index == 0x2002 ? QStringLiteral("many") : QStringLiteral("0");
        // 0x2000 and 0x2001 share one variable name, so the repeated-name finding has a first
        // place (0x2000) and a second one. Rows that copy or delete either object move or remove
        // that finding.
        if (index == 0x2000 || index == 0x2001) {
            sub.implementation = 2;
            sub.varname = QStringLiteral("shared");
        }
        // The index goes in before its subindex 0, since the subindex belongs to it.
        ok = ok && db.addIndex(0, index, object) && db.addSubIndex(0, index, 0, sub);
    }
    for (int i = 0; i < 3; ++i) {
        ObjectDataBase::PGN pgn;
        pgn.name = QStringLiteral("Group %1").arg(i);
        pgn.direction = ObjectDataBase::DirectionTransmit;
        ObjectDataBase::SPN spn;
        spn.name = QStringLiteral("Value %1").arg(i);
        spn.datatype = 5;
        // SPN 11 in PGN 0xFF01 is the one left without a variable name; its neighbours are value_0
        // and value_2. Keeping the finding in the middle group lets a step change a group before
        // or after it.
        spn.varname = i == 1 ? QString() : QStringLiteral("value_%1").arg(i);
        ok = ok && db.addPGN(1, quint32(0xFF00 + i), pgn) && db.addSPN(1, quint32(0xFF00 + i), pgn.direction, quint32(10 + i), spn);
        // PGN 0xFF02 gets SPNs 101 to 103 besides SPN 12. The lengths add up to 8 + 96 = 104 bits,
        // over the 64 bits that fit one frame.
        if (i == 2) {
            // 8 + 3 x 32 bits.
            for (quint32 more = 1; more <= 3; ++more) {
                // The spn variable is changed and added again, so the name "Value 2" carries over
                // from SPN 12. The bit positions become 32, 64 and 96, which keeps the wide SPNs
                // clear of the 8 bits at the start.
                spn.datatype = 7;
                spn.varname = QStringLiteral("wide_%1").arg(more);
                spn.bitposition = quint16(more * 32);
                ok = ok && db.addSPN(1, 0xFF02, pgn.direction, 100 + more, spn);
            }
        }
        ObjectDataBase::CANID id;
        id.name = QStringLiteral("Message %1").arg(i);
        id.direction = ObjectDataBase::DirectionTransmit;
        ObjectDataBase::DataElement element;
        element.name = QStringLiteral("Signal %1").arg(i);
        element.datatype = 5;
        // Here the last message, 0x102, has the signal without a variable name; 0x100 and 0x101
        // use signal_0 and signal_1, names that later steps repeat on purpose.
        element.varname = i == 2 ? QString() : QStringLiteral("signal_%1").arg(i);
        ok = ok && db.addCANID(2, quint32(0x100 + i), id) && db.addDataElement(2, quint32(0x100 + i), id.direction, 0, element);
    }
    // A failed write or a failed save gives the same empty path; the caller does not learn which
    // one it was.
    return ok && db.saveDatabase(path) ? path : QString();
}

} // namespace

using Settings = QMap<QString, QString>;

// Makes the step list storable in a QVariant, which test data columns need. The alias Step matters
// here: the comma in QPair<QString, QJsonObject> would otherwise split the macro argument in two.
// The macro specializes a global template, so it stands outside the namespace.
Q_DECLARE_METATYPE(QList<Step>)

class TestMcpChanges : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Sends settings and data paths to Qt's test locations, so a run neither reads nor changes
        // the user's own. It has to come before the first server is made.
        QStandardPaths::setTestModeEnabled(true);
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        // The edition with every line type.
        QCoreApplication::setApplicationName(QStringLiteral("CAN Varnafold"));
    }

    void repliesAsWithAWholeCheck_data();
    void repliesAsWithAWholeCheck();
};

// Each row is one session on a fresh copy of the fixture, and its steps build on one another: a
// step may delete what an earlier one added, so reordering them changes what is tested. The second
// column holds extra settings for makeProject.
void TestMcpChanges::repliesAsWithAWholeCheck_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<Settings>("general");
    // Lets the rows name a tool with a plain literal; the arguments go to the server as they are
    // written here.
    const auto step = [](const char* tool, const QJsonObject& arguments) { return Step(QLatin1String(tool), arguments); };

    // Deleting SPN 11 takes the missing-name finding away, and PGN 0xFF09 stays without SPNs.
    // Deleting SPN 10 and adding it again turns value_0 into "fixed", the name SPN 20 already has:
    // the count of variables is unchanged but a repeated name appears, so a comparison by count
    // alone would miss it.
    QTest::newRow("J1939 line") << QList<Step>{
        step("check_model", {}),
        step("add_spn", {{"line", 1}, {"pgn", 0xFF01}, {"direction", kTx}, {"spn", 20}, {"name", "Fixed"}, {"dataType", 5}, {"varname", "fixed"}}),
        step("delete_spn", {{"line", 1}, {"pgn", 0xFF01}, {"direction", kTx}, {"spn", 11}}),
        step("add_pgn", {{"line", 1}, {"pgn", 0xFF09}, {"direction", kTx}, {"name", "Empty"}}),
        // The same number of variables, one of them renamed to a name in use.
        step("delete_spn", {{"line", 1}, {"pgn", 0xFF00}, {"direction", kTx}, {"spn", 10}}),
        step("add_spn", {{"line", 1}, {"pgn", 0xFF00}, {"direction", kTx}, {"spn", 10}, {"name", "Again"}, {"dataType", 5}, {"varname", "fixed"}}),
        step("delete_pgn", {{"line", 1}, {"pgn", 0xFF00}, {"direction", kTx}}),
        step("check_model", {}),
    } << Settings{};
    // Element 0 of 0x102 is replaced by one with a name, which clears its finding. Then signal_0
    // is used a second time in 0x1FF, and deleting the element of 0x100 ends the repetition from
    // the side of the first place, leaving 0x100 empty.
    QTest::newRow("raw CAN line") << QList<Step>{
        step("delete_data_element", {{"line", 2}, {"canId", 0x102}, {"direction", kTx}, {"number", 0}}),
        step("add_data_element", {{"line", 2}, {"canId", 0x102}, {"direction", kTx}, {"number", 0}, {"name", "Named"}, {"dataType", 5}, {"varname", "named"}}),
        step("add_can_id", {{"line", 2}, {"canId", 0x1FF}, {"direction", kTx}, {"name", "Empty"}}),
        step("add_data_element", {{"line", 2}, {"canId", 0x1FF}, {"direction", kTx}, {"number", 1}, {"name", "Overlap"}, {"dataType", 5}, {"varname", "signal_0"}}),
        step("delete_data_element", {{"line", 2}, {"canId", 0x100}, {"direction", kTx}, {"number", 0}}),
        step("delete_can_id", {{"line", 2}, {"canId", 0x101}, {"direction", kTx}}),
    } << Settings{};
    // These steps change one object while others keep their findings. The default of 0x2002 goes
    // from "many" to "2" and then "again", so its finding disappears and returns. The copy to
    // 0x1FFF puts a third "shared" in front of 0x2000; after both deletions 0x2001 is the last one
    // left.
    QTest::newRow("objects beside findings") << QList<Step>{
        step("set_subindex_value", {{"line", 0}, {"index", 0x2003}, {"sub", 0}, {"defaultValue", "1"}}),
        step("set_subindex_value", {{"line", 0}, {"index", 0x2002}, {"sub", 0}, {"defaultValue", "2"}}),
        step("set_subindex_value", {{"line", 0}, {"index", 0x2002}, {"sub", 0}, {"defaultValue", "again"}}),
        step("set_index_name", {{"line", 0}, {"index", 0x2003}, {"name", "Object {4*4}"}}),
        step("copy_index", {{"srcLine", 0}, {"srcIndex", 0x2000}, {"destLine", 0}, {"destIndex", 0x1FFF}}),
        step("delete_index", {{"line", 0}, {"index", 0x2000}}),
        step("delete_index", {{"line", 0}, {"index", 0x1FFF}}),
    } << Settings{};
    // SPN 40 repeats wide_1 from the long group, so a finding links two groups. Deleting SPNs 101
    // and 102 brings the sum of lengths from 104 to 72 and then 40 bits, on either side of 64,
    // while SPN 103 stays at bit 96. The last step touches a different group.
    QTest::newRow("groups beside a long one") << QList<Step>{
        step("add_spn", {{"line", 1}, {"pgn", 0xFF00}, {"direction", kTx}, {"spn", 40}, {"name", "Twin"}, {"dataType", 5}, {"varname", "wide_1"}}),
        step("delete_spn", {{"line", 1}, {"pgn", 0xFF02}, {"direction", kTx}, {"spn", 101}}),
        step("delete_spn", {{"line", 1}, {"pgn", 0xFF02}, {"direction", kTx}, {"spn", 102}}),
        step("add_spn", {{"line", 1}, {"pgn", 0xFF01}, {"direction", kTx}, {"spn", 41}, {"name", "Plain"}, {"dataType", 5}, {"varname", "plain"}}),
    } << Settings{};
    // The vendor-ID passes through three states: no index 0x1018, an empty default value, and
    // 0x1234. Copying 0x2001 over 0x2002 removes the default "many" and makes a third "shared"
    // object; deleting the subindex of 0x2001 then takes one of the three away.
    QTest::newRow("object dictionary") << QList<Step>{
        step("add_index", {{"line", 0}, {"index", 0x1018}, {"name", "Identity"}, {"objectType", "Record"}, {"dataType", 7}}),
        step("add_subindex", {{"line", 0}, {"index", 0x1018}, {"sub", 1}, {"name", "Vendor-ID"}, {"dataType", 7}, {"defaultValue", ""}}),
        step("set_subindex_value", {{"line", 0}, {"index", 0x1018}, {"sub", 1}, {"defaultValue", "0x1234"}}),
        step("set_index_name", {{"line", 0}, {"index", 0x2000}, {"name", ""}}),
        step("copy_index", {{"srcLine", 0}, {"srcIndex", 0x2001}, {"destLine", 0}, {"destIndex", 0x2002}}),
        step("delete_subindex", {{"line", 0}, {"index", 0x2001}, {"sub", 0}}),
        step("delete_index", {{"line", 0}, {"index", 0x1001}}),
    } << Settings{};
    // The repeated-name findings follow the first place of a name as it
    // moves to an earlier or later unit or goes.
    QTest::newRow("first place of a variable name moves") << QList<Step>{
        step("add_spn", {{"line", 1}, {"pgn", 0xFF00}, {"direction", kTx}, {"spn", 50}, {"name", "Early"}, {"dataType", 5}, {"varname", "wide_2"}}),
        step("add_spn", {{"line", 1}, {"pgn", 0xFF00}, {"direction", kTx}, {"spn", 51}, {"name", "Early too"}, {"dataType", 5}, {"varname", "wide_2"}}),
        step("add_pgn", {{"line", 1}, {"pgn", 0xFE00}, {"direction", "Receive"}, {"name", "Received"}}),
        step("add_spn", {{"line", 1}, {"pgn", 0xFE00}, {"direction", "Receive"}, {"spn", 52}, {"name", "In"}, {"dataType", 5}, {"varname", "wide_2"}}),
        step("delete_spn", {{"line", 1}, {"pgn", 0xFF00}, {"direction", kTx}, {"spn", 50}}),
        step("delete_pgn", {{"line", 1}, {"pgn", 0xFF02}, {"direction", kTx}}),
        step("delete_pgn", {{"line", 1}, {"pgn", 0xFE00}, {"direction", "Receive"}}),
        step("add_data_element", {{"line", 2}, {"canId", 0x101}, {"direction", kTx}, {"number", 1}, {"name", "Twin"}, {"dataType", 5}, {"varname", "signal_0"}}),
        step("add_can_id", {{"line", 2}, {"canId", 0x0FF}, {"direction", kTx}, {"name", "Early"}}),
        step("add_data_element", {{"line", 2}, {"canId", 0x0FF}, {"direction", kTx}, {"number", 0}, {"name", "Early"}, {"dataType", 5}, {"varname", "signal_1"}}),
        step("delete_can_id", {{"line", 2}, {"canId", 0x100}, {"direction", kTx}}),
        step("copy_index", {{"srcLine", 0}, {"srcIndex", 0x2001}, {"destLine", 0}, {"destIndex", 0x1FFF}}),
        step("copy_index", {{"srcLine", 0}, {"srcIndex", 0x2001}, {"destLine", 0}, {"destIndex", 0x2005}}),
        step("delete_index", {{"line", 0}, {"index", 0x1FFF}}),
        step("delete_index", {{"line", 0}, {"index", 0x2000}}),
        step("delete_subindex", {{"line", 0}, {"index", 0x2001}, {"sub", 0}}),
        step("check_model", {}),
    } << Settings{};
    QTest::newRow("lines and settings") << QList<Step>{
        step("add_line", {{"line", 3}, {"lineType", "J1939"}}),
        step("add_spn", {{"line", 1}, {"pgn", 0xFF02}, {"direction", kTx}, {"spn", 30}, {"name", "More"}, {"dataType", 5}, {"varname", "more"}}),
        step("delete_line", {{"line", 3}}),
        step("add_pgn", {{"line", 1}, {"pgn", 0xEA00}, {"direction", kTx}, {"name", "Stack PGN"}}),
    } << Settings{};

    // Lines added and deleted keep the findings of the other lines' units;
    // a line number used again starts empty, with the findings of its type.
    QTest::newRow("a line of each type") << QList<Step>{
        step("add_line", {{"line", 3}, {"lineType", "CANopen"}}),
        step("add_index", {{"line", 3}, {"index", 0x2000}, {"name", ""}, {"objectType", "Variable"}, {"dataType", 7}}),
        step("add_line", {{"line", 4}, {"lineType", "J1939"}}),
        step("add_pgn", {{"line", 4}, {"pgn", 0xFF00}, {"direction", kTx}, {"name", "Group"}}),
        step("add_line", {{"line", 5}, {"lineType", "RawCAN"}}),
        step("add_can_id", {{"line", 5}, {"canId", 0x900}, {"direction", kTx}, {"name", "No extended flag"}}),
        step("add_line", {{"line", 6}, {"lineType", "CANopen+J1939"}}),
        step("add_line", {{"line", 7}, {"lineType", "CANopen+RawCAN"}}),
        step("add_line", {{"line", 8}, {"lineType", "J1939+RawCAN"}}),
        step("add_pgn", {{"line", 8}, {"pgn", 0xFF00}, {"direction", kTx}, {"name", ""}}),
        step("add_spn", {{"line", 8}, {"pgn", 0xFF00}, {"direction", kTx}, {"spn", 10}, {"name", "Value"}, {"dataType", 5}, {"varname", ""}}),
        step("set_subindex_value", {{"line", 0}, {"index", 0x2002}, {"sub", 0}, {"defaultValue", "3"}}),
        step("delete_line", {{"line", 6}}),
        step("check_model", {}),
    } << Settings{};
    QTest::newRow("first line deleted, its number used again") << QList<Step>{
        step("delete_line", {{"line", 0}}),
        step("add_line", {{"line", 0}, {"lineType", "RawCAN"}}),
        step("add_can_id", {{"line", 0}, {"canId", 0x100}, {"direction", kTx}, {"name", "Message 0"}}),
        step("add_data_element", {{"line", 0}, {"canId", 0x100}, {"direction", kTx}, {"number", 0}, {"name", "Signal"}, {"dataType", 5}, {"varname", ""}}),
        step("delete_line", {{"line", 0}}),
        step("add_line", {{"line", 0}, {"lineType", "CANopen"}}),
        step("check_model", {}),
    } << Settings{};
    QTest::newRow("middle line deleted and added again") << QList<Step>{
        step("delete_line", {{"line", 1}}),
        step("set_index_name", {{"line", 0}, {"index", 0x2003}, {"name", ""}}),
        step("add_line", {{"line", 1}, {"lineType", "J1939"}}),
        step("add_pgn", {{"line", 1}, {"pgn", 0xFF02}, {"direction", kTx}, {"name", "Group 2"}}),
        step("add_spn", {{"line", 1}, {"pgn", 0xFF02}, {"direction", kTx}, {"spn", 12}, {"name", "Value 2"}, {"dataType", 5}, {"varname", "value_2"}}),
        step("delete_line", {{"line", 2}}),
        step("check_model", {}),
    } << Settings{};
    QTest::newRow("last line deleted") << QList<Step>{
        step("delete_line", {{"line", 2}}),
        step("delete_spn", {{"line", 1}, {"pgn", 0xFF01}, {"direction", kTx}, {"spn", 11}}),
        step("add_line", {{"line", 2}, {"lineType", "RawCAN"}}),
        step("add_can_id", {{"line", 2}, {"canId", 0x101}, {"direction", kTx}, {"name", "Message 1"}}),
        step("delete_line", {{"line", 1}}),
        step("delete_line", {{"line", 2}}),
        step("check_model", {}),
    } << Settings{};
    // EMCY routing needs a producer (0x1014) and a consumer (0x1028) on any
    // of the CANopen lines: the finding comes and goes with other lines.
    QTest::newRow("EMCY routing across lines") << QList<Step>{
        step("add_line", {{"line", 3}, {"lineType", "CANopen"}}),
        step("add_index", {{"line", 3}, {"index", 0x1014}, {"name", "COB-ID EMCY"}, {"objectType", "Variable"}, {"dataType", 7}}),
        step("add_index", {{"line", 0}, {"index", 0x1028}, {"name", "Emergency consumer"}, {"objectType", "Array"}, {"dataType", 7}}),
        step("add_subindex", {{"line", 0}, {"index", 0x1028}, {"sub", 1}, {"name", "Consumer 1"}, {"dataType", 7}, {"defaultValue", "0"}}),
        step("check_model", {}),
        step("delete_line", {{"line", 3}}),
        step("add_line", {{"line", 4}, {"lineType", "CANopen"}}),
        step("add_index", {{"line", 4}, {"index", 0x1014}, {"name", "COB-ID EMCY"}, {"objectType", "Variable"}, {"dataType", 7}}),
        step("delete_line", {{"line", 4}}),
        step("check_model", {}),
    } << Settings{{"emcy_routing", "1"}};
    // The J1939 check of line 1 reads whether any line has additional COBs:
    // the element of line 3 goes with the line.
    QTest::newRow("per-line setting of another line") << QList<Step>{
        step("add_line", {{"line", 3}, {"lineType", "J1939"}}),
        step("add_line", {{"line", 4}, {"lineType", "RawCAN"}}),
        step("delete_line", {{"line", 4}}),
        step("delete_line", {{"line", 3}}),
        step("check_model", {}),
    } << Settings{{"additional_cob_count", ",,,5"}, {"J1939/dynsupport", "1"}};
}

// Runs the same session on two servers, one that may reuse findings and one that checks the whole
// project each time, and compares the answers after each step. The second server is the reference,
// so no finding text is written down in this test and a new check needs no change here.
void TestMcpChanges::repliesAsWithAWholeCheck()
{
    // The names must be those of the columns added in the _data function; a different name or type
    // ends the test.
    QFETCH(QList<Step>, steps);
    QFETCH(Settings, general);
    // Declared ahead of the servers, so it is destroyed after them and the project files outlive
    // the sessions that have them open.
    QTemporaryDir folder;
    McpToolHarness reusing;
    McpToolHarness checkingAll;
    // Set before the project is opened, so no answer of the reference server can rest on kept
    // findings.
    checkingAll.app().setCheckReuse(false);
    // Each server gets a file of its own with the same content; one shared file would let the two
    // sessions affect each other.
    QVERIFY(reusing.open(makeProject(folder.filePath(QStringLiteral("a.pxap")), general)));
    QVERIFY(checkingAll.open(makeProject(folder.filePath(QStringLiteral("b.pxap")), general)));
    // Both start from the findings of a first check.
    QCOMPARE(McpToolHarness::text(reusing.call(QStringLiteral("check_model"), {})),
             McpToolHarness::text(checkingAll.call(QStringLiteral("check_model"), {})));

    // The comparison sits inside the loop, so a difference is reported at the step that caused it,
    // before later steps could hide it.
    for (const Step& step : steps) {
        const QJsonObject answer = reusing.call(step.first, step.second);
        const QJsonObject expected = checkingAll.call(step.first, step.second);
        // Every change went through (a check with findings is not a failed tool).
        QVERIFY2(step.first == QLatin1String("check_model") || !McpToolHarness::isToolError(expected),
                 qPrintable(step.first + QLatin1String(": ") + McpToolHarness::text(expected)));
        // The text is compared as a whole, so the order and the wording of the findings count as
        // well as their number.
        QCOMPARE(McpToolHarness::text(answer), McpToolHarness::text(expected));
    }
}

// Builds a main function with a QCoreApplication, enough for servers that need no window. The moc
// include after it is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestMcpChanges)
#include "tst_mcp_changes.moc"
