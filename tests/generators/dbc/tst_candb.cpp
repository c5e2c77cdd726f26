/*
 * Calls the handle-based functions of the CAN database library and checks the integer results they
 * return and the DBC text they write. Most tests start from a Fixture, whose build() opens a
 * handle, creates a database in it and fills in a message, a signal and some attribute
 * definitions. The two table-driven tests take an operation or a set of values from a row, apply
 * it to that fixture and compare one result code or look for one line in the written file.
 * Message, signal, definition and attribute handles last only as long as the database handle they
 * came from: after its close, calls with them are expected to give -3.
 */
#include "dbc/candb.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Result codes and DBC text of the CAN database library.
class TestCanDb : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests in the order declared here. A slot ending in _data
    // is no test itself but fills the table for the slot it is named after.
    void resultCodes_data();
    void resultCodes();
    void enumEntries();
    void writerText_data();
    void writerText();
    void emptyDatabaseText();
    void renameFreesName();
    void manyHandles();
};

namespace {

// A database with one message, one signal and one definition per owner kind.
struct Fixture
{
    // The struct has no destructor that closes db, so closing it is left to the test that called
    // build().
    DatabaseHandle db = nullptr;
    MessageHandle msg = nullptr;
    SignalHandle sig = nullptr;
    AttributeDefinitionHandle dbDef = nullptr;
    AttributeDefinitionHandle msgDef = nullptr;
    AttributeDefinitionHandle sigDef = nullptr;
    AttributeHandle msgAttr = nullptr;

    // The && chain stops at the first nonzero result and gives false. The order matters, since
    // each handle must be filled before a later call uses it. The message ID, the DLC and the
    // signal name stay unset, so tests that need them in the text set them first.
    bool build()
    {
        // Adds one definition and gives it a name, an owner kind and a type. The first call must
        // come first because it fills *out, which the other three read.
        auto def = [this](AttributeDefinitionHandle* out, const char* name, int owner, int type) {
            return canDbAddAttributeDefinition(db, out) == 0 && canDbSetAttributeDefinitionName(*out, name) == 0
                && canDbSetAttributeDefinitionOwner(*out, owner) == 0 && canDbSetAttributeDefinitionType(*out, type) == 0;
        };
        // Owners 1, 2 and 4 fit the database, a message and a signal. Types 1 and 4 come out as
        // INT and ENUM in the expected texts below, and the definition of type 5 is given a string
        // value. The 7 set here is what the "message attribute" row of writerText looks for.
        return canDbOpen(&db) == 0 && canDbCreate(db, "x.dbc", nullptr) == 0 && canDbAddMsg(db, &msg) == 0
            && canDbSetMsgName(msg, "First") == 0 && canDbAddSignal(msg, &sig) == 0
            && def(&dbDef, "DbDef", 1, 5) && def(&msgDef, "MsgDef", 2, 1) && def(&sigDef, "SigDef", 4, 4)
            && canDbAddMsgAttribute(msg, msgDef, &msgAttr) == 0 && canDbSetAttributeValueInt(msgAttr, 7) == 0;
    }
};

} // namespace

// Each row names a branch of resultCodes() and the code it must end with. Across the rows, -11
// stands for a taken name or a second database in the handle, -12 for a definition of the wrong
// owner kind, -2 for a handle without a database, -3 for a bad argument or a closed handle, -7 for
// a failed write, and -1 for a repeated attribute or a refused enum entry.
void TestCanDb::resultCodes_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("expected");

    QTest::newRow("duplicate message name") << "dupMsgName" << -11;
    QTest::newRow("same message name again") << "sameMsgName" << 0;
    QTest::newRow("duplicate definition name") << "dupDefName" << -11;
    QTest::newRow("definition twice on message") << "dupMsgAttr" << -1;
    QTest::newRow("definition twice on database") << "dupDbAttr" << -1;
    QTest::newRow("message definition on signal") << "sigOwnerMismatch" << -12;
    QTest::newRow("signal definition on message") << "msgOwnerMismatch" << -12;
    QTest::newRow("message definition on database") << "dbOwnerMismatch" << -12;
    QTest::newRow("enum on non-enum definition") << "enumOnInt" << -1;
    QTest::newRow("negative enum value") << "enumNegative" << -1;
    QTest::newRow("representation 5") << "repr5" << -3;
    QTest::newRow("representation 0") << "repr0" << -3;
    QTest::newRow("null message name") << "nullMsgName" << -3;
    QTest::newRow("null out handle") << "nullOut" << -3;
    QTest::newRow("create without names") << "createNoName" << -3;
    QTest::newRow("message on empty handle") << "msgNoDb" << -2;
    QTest::newRow("definition with two databases") << "defTwoDbs" << -11;
    QTest::newRow("write with two databases") << "writeTwoDbs" << -11;
    QTest::newRow("write with no database") << "writeNoDb" << -2;
    QTest::newRow("write to a folder") << "writeFolder" << -7;
    // This write fails part of the way through, so the branch also reads back what did reach the
    // file.
    QTest::newRow("write undefined owner") << "writeOwner0" << -7;
    QTest::newRow("message after close") << "closedMsg" << -3;
    QTest::newRow("signal after close") << "closedSig" << -3;
    QTest::newRow("definition after close") << "closedDef" << -3;
    QTest::newRow("attribute after close") << "closedAttr" << -3;
    QTest::newRow("handle after close") << "closedDb" << -3;
}

// Runs the branch chosen by the row on a fresh fixture and compares rc at the end, while checks
// inside a branch cover side effects. rc starts at 1, a value that no row expects, so a branch
// that left it unset would fail.
void TestCanDb::resultCodes()
{
    QFETCH(QString, operation);
    QFETCH(int, expected);

    Fixture f;
    QVERIFY(f.build());
    // Set by the branches that close the database themselves. A second close gives -3, as the
    // "handle after close" row expects, so the one at the end must then be left out.
    bool closed = false;
    int rc = 1;
    AttributeHandle attr = nullptr;
    MessageHandle msg2 = nullptr;
    if (operation == "dupMsgName") {
        QCOMPARE(canDbAddMsg(f.db, &msg2), 0);
        // After the refusal the empty name still belongs to msg2, which is why the fixture message
        // cannot take it either.
        rc = canDbSetMsgName(msg2, "First");
        // The refused message keeps its empty name: a new name is still free for it.
        QCOMPARE(canDbSetMsgName(f.msg, ""), -11);
    } else if (operation == "sameMsgName") {
        rc = canDbSetMsgName(f.msg, "First");
    } else if (operation == "dupDefName") {
        AttributeDefinitionHandle def = nullptr;
        QCOMPARE(canDbAddAttributeDefinition(f.db, &def), 0);
        rc = canDbSetAttributeDefinitionName(def, "MsgDef");
    } else if (operation == "dupMsgAttr") {
        // build() has already put this definition on the message, so this is the second time. A
        // refused call must leave the out handle null.
        rc = canDbAddMsgAttribute(f.msg, f.msgDef, &attr);
        QCOMPARE(attr, AttributeHandle(nullptr));
    } else if (operation == "dupDbAttr") {
        // build() puts no attribute on the database, so the first call has to succeed before the
        // repeat can be tested.
        QCOMPARE(canDbAddDbAttribute(f.db, f.dbDef, &attr), 0);
        rc = canDbAddDbAttribute(f.db, f.dbDef, &attr);
    } else if (operation == "sigOwnerMismatch") {
        rc = canDbAddSignalAttribute(f.sig, f.msgDef, &attr);
    } else if (operation == "msgOwnerMismatch") {
        rc = canDbAddMsgAttribute(f.msg, f.sigDef, &attr);
    } else if (operation == "dbOwnerMismatch") {
        rc = canDbAddDbAttribute(f.db, f.msgDef, &attr);
    } else if (operation == "enumOnInt") {
        rc = canDbAddAttributeDefinitionEnum(f.msgDef, "a", 0);
    } else if (operation == "enumNegative") {
        rc = canDbAddAttributeDefinitionEnum(f.sigDef, "a", -1);
    } else if (operation == "repr5") {
        // The accepted 2 shows that the signal itself takes the call, so the -3 that follows comes
        // from the value 5.
        QCOMPARE(canDbSetSignalRepresentationType(f.sig, 2), 0);
        rc = canDbSetSignalRepresentationType(f.sig, 5);
    } else if (operation == "repr0") {
        rc = canDbSetSignalRepresentationType(f.sig, 0);
    } else if (operation == "nullMsgName") {
        rc = canDbSetMsgName(f.msg, nullptr);
    } else if (operation == "nullOut") {
        rc = canDbAddMsg(f.db, nullptr);
    } else if (operation == "createNoName") {
        rc = canDbCreate(f.db, nullptr, nullptr);
    } else if (operation == "msgNoDb") {
        // Opened without canDbCreate, so the handle holds no database. It needs its own close,
        // because the end of the test closes only f.db.
        DatabaseHandle empty = nullptr;
        QCOMPARE(canDbOpen(&empty), 0);
        rc = canDbAddMsg(empty, &msg2);
        QCOMPARE(canDbClose(empty), 0);
    } else if (operation == "defTwoDbs" || operation == "writeTwoDbs") {
        // A second create on the same handle adds another database instead of replacing the first.
        // Definitions and writes are then refused with -11.
        QCOMPARE(canDbCreate(f.db, "second", nullptr), 0);
        AttributeDefinitionHandle def = nullptr;
        rc = operation == "defTwoDbs" ? canDbAddAttributeDefinition(f.db, &def) : canDbWriteFile(f.db, "unused.dbc");
        // Messages still go to the first database.
        QCOMPARE(canDbAddMsg(f.db, &msg2), 0);
        // "First" exists only in the first database, so this clash shows where msg2 was added.
        QCOMPARE(canDbSetMsgName(msg2, "First"), -11);
    } else if (operation == "writeNoDb") {
        DatabaseHandle empty = nullptr;
        QCOMPARE(canDbOpen(&empty), 0);
        rc = canDbWriteFile(empty, "unused.dbc");
        QCOMPARE(canDbClose(empty), 0);
    } else if (operation == "writeFolder") {
        QTemporaryDir dir;
        // The path of the folder itself is passed as the file name, so it cannot be opened as a
        // file to write.
        rc = canDbWriteFile(f.db, QFile::encodeName(dir.path()).constData());
    } else if (operation == "writeOwner0") {
        // This definition gets no owner, and that alone makes the write below return -7.
        AttributeDefinitionHandle def = nullptr;
        QCOMPARE(canDbAddAttributeDefinition(f.db, &def), 0);
        QTemporaryDir dir;
        const QString path = dir.filePath("owner0.dbc");
        rc = canDbWriteFile(f.db, QFile::encodeName(path).constData());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // MsgDef was added earlier and is in the file, but the section with the defaults is
        // missing: the writer stops at the definition without an owner.
        QVERIFY(text.contains("BA_DEF_ BO_  \"MsgDef\" INT 0 0;\n"));
        QVERIFY(!text.contains("BA_DEF_DEF_  "));
    } else if (operation.startsWith("closed")) {
        // From here on the fixture's handles are stale, and the calls below must answer with -3.
        QCOMPARE(canDbClose(f.db), 0);
        closed = true;
        if (operation == "closedMsg")
            rc = canDbSetMsgDlc(f.msg, 8);
        else if (operation == "closedSig")
            rc = canDbSetSignalValueSize(f.sig, 0, 8);
        else if (operation == "closedDef")
            rc = canDbSetAttributeDefinitionOwner(f.msgDef, 2);
        else if (operation == "closedAttr")
            rc = canDbSetAttributeValueInt(f.msgAttr, 1);
        else
            rc = canDbClose(f.db);
    } else {
        // Catches a row whose name matches no branch, such as after a typing error in the table.
        QFAIL("unknown operation");
    }
    QCOMPARE(rc, expected);
    if (!closed)
        QCOMPARE(canDbClose(f.db), 0);
}

// Adds 3000 messages to one database and 3000 signals to the other in turn, so that the handles of
// both are created interleaved, then closes one database and goes on adding to the other.
void TestCanDb::manyHandles()
{
    // Thousands of handles of two databases at once, one of them closed
    // half-way: every handle of the open one stays usable, none of the
    // closed one is.
    Fixture first;
    QVERIFY(first.build());
    Fixture second;
    QVERIFY(second.build());
    QList<MessageHandle> firstMessages;
    QList<SignalHandle> secondSignals;
    for (int i = 0; i < 3000; ++i) {
        MessageHandle msg = nullptr;
        QCOMPARE(canDbAddMsg(first.db, &msg), 0);
        firstMessages << msg;
        SignalHandle sig = nullptr;
        QCOMPARE(canDbAddSignal(second.msg, &sig), 0);
        secondSignals << sig;
    }
    QCOMPARE(canDbClose(first.db), 0);
    // Creating more handles after the close gives the library the chance to hand out old values
    // again. The message handles of the closed database must still be refused afterwards.
    for (int i = 0; i < 3000; ++i) {
        SignalHandle sig = nullptr;
        QCOMPARE(canDbAddSignal(second.msg, &sig), 0);
        secondSignals << sig;
    }
    // Covers all 6000 signals, those made before the other database was closed and those made
    // after. std::as_const keeps the range-for from detaching the shared list.
    for (const SignalHandle sig : std::as_const(secondSignals))
        QCOMPARE(canDbSetSignalValueSize(sig, 0, 8), 0);
    for (const MessageHandle msg : std::as_const(firstMessages))
        QCOMPARE(canDbSetMsgDlc(msg, 8), -3);
    QCOMPARE(canDbSetMsgDlc(first.msg, 8), -3);
    QCOMPARE(canDbClose(second.db), 0);
    // The first and the last signal stand for the two batches, before and after the first close.
    QCOMPARE(canDbSetSignalValueSize(secondSignals.first(), 0, 8), -3);
    QCOMPARE(canDbSetSignalValueSize(secondSignals.last(), 0, 8), -3);
}

// Checks how enum entries reach the file: by position in the list, with gaps filled, and with the
// default written as text but the value of an attribute as a number.
void TestCanDb::enumEntries()
{
    Fixture f;
    QVERIFY(f.build());
    QCOMPARE(canDbAddAttributeDefinitionEnum(f.sigDef, "zero", 0), 0);
    QCOMPARE(canDbAddAttributeDefinitionEnum(f.sigDef, "one", 1), 0);
    QCOMPARE(canDbAddAttributeDefinitionEnum(f.sigDef, "two", 2), 0);
    // Skipping from 2 to 8 leaves the values 3 to 7 without a name. The expected text has five
    // "reserved" entries there, so that "eight" stays at position 8.
    QCOMPARE(canDbAddAttributeDefinitionEnum(f.sigDef, "eight", 8), 0);
    // The value 1 is already named "one". Adding it again succeeds and replaces the name, so the
    // file shows "ONE" and still has nine entries.
    QCOMPARE(canDbAddAttributeDefinitionEnum(f.sigDef, "ONE", 1), 0);
    // The default is given as the number 8 and appears in the BA_DEF_DEF_ line as the name
    // "eight".
    QCOMPARE(canDbSetAttributeDefinitionEnumDefault(f.sigDef, 8), 0);
    AttributeHandle attr = nullptr;
    QCOMPARE(canDbAddSignalAttribute(f.sig, f.sigDef, &attr), 0);
    QCOMPARE(canDbSetAttributeValueInt(attr, 8), 0);
    QCOMPARE(canDbSetSignalName(f.sig, "S"), 0);

    QTemporaryDir dir;
    const QString path = dir.filePath("enum.dbc");
    QCOMPARE(canDbWriteFile(f.db, QFile::encodeName(path).constData()), 0);
    QCOMPARE(canDbClose(f.db), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("BA_DEF_ SG_  \"SigDef\" ENUM  \"zero\",\"ONE\",\"two\",\"reserved\",\"reserved\","
                          "\"reserved\",\"reserved\",\"reserved\",\"eight\";\n"));
    QVERIFY(text.contains("BA_DEF_DEF_  \"SigDef\" \"eight\";\n"));
    // The 0 is the message ID, which this test leaves unset. The last 8 is the number of the enum
    // entry, not its name.
    QVERIFY(text.contains("BA_ \"SigDef\" SG_ 0 S 8;\n"));
}

// Each row varies the comment, the message ID or the representation and gives one piece of text
// that the file must contain. An empty comment or a representation of 0 means that the matching
// setter is not called.
void TestCanDb::writerText_data()
{
    QTest::addColumn<QByteArray>("comment");
    QTest::addColumn<quint32>("id");
    QTest::addColumn<int>("representation");
    QTest::addColumn<QByteArray>("expected");

    // The tab turns into \t, the quote gets a backslash and the byte 0x01 becomes the four
    // characters \x01, while the line break stays a real one. The ID 0x123 is written in decimal,
    // as 291.
    QTest::newRow("escaped comment")
        << QByteArray("a\tb\"c\nd\x01") << 0x123u << 0
        << QByteArray("CM_ BO_ 291 \"a\\tb\\\"c\nd\\x01\";\n");
    // A backslash before the closing quote would escape it.
    QTest::newRow("backslash in a comment") << QByteArray("C:\\path\\") << 0x123u << 0
                                            << QByteArray("CM_ BO_ 291 \"C:/path/\";\n");
    // DBC files mark an extended frame by bit 31 of the ID: 0x18FECA20 with that bit set is
    // 0x98FECA20, or 2566834720.
    QTest::newRow("extended id keeps bit 31") << QByteArray() << 0x98FECA20u << 2
                                              << QByteArray("BO_ 2566834720 M: 8 Vector__XXX\n");
    // The sign after @1 tells signed (-) from unsigned (+). The 4|12 is the start bit and length
    // that writerText() sets.
    QTest::newRow("unset representation is signed")
        << QByteArray() << 0x10u << 0 << QByteArray(" SG_ S : 4|12@1- (1,0) [0|0] \"\" Vector__XXX\n");
    QTest::newRow("unsigned") << QByteArray() << 0x10u << 2
                              << QByteArray(" SG_ S : 4|12@1+ (1,0) [0|0] \"\" Vector__XXX\n");
    // In DBC, value type 2 in a SIG_VALTYPE_ line means a 64-bit double. It gets a line of its
    // own, apart from the SG_ line.
    QTest::newRow("double value type") << QByteArray() << 0x10u << 4 << QByteArray("SIG_VALTYPE_ 16 S : 2;\n");
    QTest::newRow("database attribute") << QByteArray() << 0x10u << 0 << QByteArray("BA_ \"DbDef\" \"J1939\";\n");
    QTest::newRow("message attribute") << QByteArray() << 0x10u << 0 << QByteArray("BA_ \"MsgDef\" BO_ 16 7;\n");
}

// Builds the same small database for each row, so rows about attributes need no set-up of their
// own, then writes it and searches the file for the expected text.
void TestCanDb::writerText()
{
    QFETCH(QByteArray, comment);
    QFETCH(quint32, id);
    QFETCH(int, representation);
    QFETCH(QByteArray, expected);

    Fixture f;
    QVERIFY(f.build());
    QCOMPARE(canDbSetMsgName(f.msg, "M"), 0);
    QCOMPARE(canDbSetMsgId(f.msg, id, 0), 0);
    QCOMPARE(canDbSetMsgDlc(f.msg, 8), 0);
    QCOMPARE(canDbSetSignalName(f.sig, "S"), 0);
    QCOMPARE(canDbSetSignalValueSize(f.sig, 4, 12), 0);
    // The library refuses a representation of 0 with -3, so 0 serves here as "leave it unset".
    if (representation)
        QCOMPARE(canDbSetSignalRepresentationType(f.sig, representation), 0);
    if (!comment.isEmpty())
        QCOMPARE(canDbSetMsgComment(f.msg, comment.constData()), 0);
    AttributeHandle attr = nullptr;
    QCOMPARE(canDbAddDbAttribute(f.db, f.dbDef, &attr), 0);
    QCOMPARE(canDbSetAttributeValueString(attr, "J1939", 5), 0);

    QTemporaryDir dir;
    const QString path = dir.filePath("out.dbc");
    QCOMPARE(canDbWriteFile(f.db, QFile::encodeName(path).constData()), 0);
    QCOMPARE(canDbClose(f.db), 0);
    // Declared after dir, so the file is closed before the temporary folder is removed.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Prints the whole file on a mismatch, since the missing text alone would not show what was
    // written in its place.
    QVERIFY2(text.contains(expected), text.constData());
}

// With no messages or definitions, only the fixed header and empty sections remain. The start and
// the end are compared exactly, spaces and blank lines included, and the keyword list between them
// is not.
void TestCanDb::emptyDatabaseText()
{
    DatabaseHandle db = nullptr;
    QCOMPARE(canDbOpen(&db), 0);
    QCOMPARE(canDbCreate(db, "empty", nullptr), 0);
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.dbc");
    QCOMPARE(canDbWriteFile(db, QFile::encodeName(path).constData()), 0);
    QCOMPARE(canDbClose(db), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.startsWith("VERSION \"HIPBNYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY/4/%%%/4/'%**4YYY///\"\n\n\nNS_ : \n\tNS_DESC_\n"));
    QVERIFY(text.endsWith("\tSG_MUL_VAL_\n\nBS_:\n\nBU_:\n\n\n\n"));
}

void TestCanDb::renameFreesName()
{
    // Names stay unique through renames: the old name becomes free, the new
    // one is taken.
    Fixture f;
    QVERIFY(f.build());
    MessageHandle second = nullptr;
    MessageHandle third = nullptr;
    // Both messages are added without a name and both calls succeed, so two unnamed messages may
    // exist side by side. The -11 comes only when a name is set.
    QCOMPARE(canDbAddMsg(f.db, &second), 0);
    QCOMPARE(canDbAddMsg(f.db, &third), 0);
    QCOMPARE(canDbSetMsgName(f.msg, "Renamed"), 0);
    // "First" is free again because the fixture message has just become "Renamed". Two lines
    // further down it is refused, as this message now holds it.
    QCOMPARE(canDbSetMsgName(second, "First"), 0);
    QCOMPARE(canDbSetMsgName(third, "Renamed"), -11);
    QCOMPARE(canDbSetMsgName(third, "First"), -11);
    QCOMPARE(canDbSetMsgName(f.msg, "Renamed"), 0);
    QCOMPARE(canDbSetMsgName(third, "Third"), 0);
    // Going back to the empty name works because the other two messages have names at this point.
    QCOMPARE(canDbSetMsgName(third, ""), 0);
    QCOMPARE(canDbClose(f.db), 0);
    f.db = nullptr;
}

// A core application without a GUI is enough, so the tests run without a display. The moc file is
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCanDb)
#include "tst_candb.moc"
