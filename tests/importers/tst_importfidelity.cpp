#include "ccompiler.h"
#include "cohelper.h"
#include "edsimporter.h"
#include "generatorregistry.h"
#include "objdictfixture.h"
#include "dbc/dbcgenerator.h"
#include "dbc/dbcnameset.h"
#include "dbc/dbctext.h"
#include "dbc/rawcandbcgenerator.h"
#include "dbcfile.h"
#include "dbclayout.h"
#include "docsfixture.h"
#include "importrunner.h"
#include "j1939dbcimporter.h"
#include "modelchecker.h"
#include "objectdatabase.h"
#include "rawcandbcimporter.h"
#include "testfixtures.h"
#include "xddimporter.h"

#include <QDir>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Imports keep what real files say: a DBC file imported, saved, written
// again and read back has every signal the project can hold on the same
// bits with the same length and sign; the log names what the project
// cannot hold; the tool's own check passes on what the importer wrote.
class TestImportFidelity : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    // Qt Test calls a slot named after a test with "_data" appended first, to fill the table whose
    // rows the test then fetches. The column names there must match those in QFETCH.
    void dbcRoundTrip_data();
    void dbcRoundTrip();
    void dbcLog_data();
    void dbcLog();
    void dbcGroups();
    void dbcUtf8ByteOrderMark();
    void dbcWindows1252();
    void dbcOutOfRange_data();
    void dbcOutOfRange();

    void edsStringsAndPdos();
    void valuesThroughXdd_data();
    void valuesThroughXdd();

private:
    // Replaced by init() before every data row, so fixed file names such as project.pxap, in.dbc
    // or trip.eds cannot meet leftovers of the row before.
    std::unique_ptr<QTemporaryDir> mDir;
    // Set once in initTestCase(). While it is false, dbcRoundTrip() ends before the comparison
    // with canmatrix and passes on the project's own reader alone.
    bool mHaveCanmatrix = false;
};

namespace {

constexpr quint8 Tx = ObjectDataBase::DirectionTransmit;
const QList<quint32> kStackPgns = {0xEA00, 0xEE00, 0xEC00, 0xEB00, 0xE800, 0x0E00, 0xFED8, 0x2500};

// canmatrix's view of a DBC file: per frame its identifier, DLC and signals
// (name, little-endian start bit, length, sign).
const char kCanmatrixDump[] =
    "import sys, canmatrix.formats\n"
    "db = canmatrix.formats.loadp_flat(sys.argv[1])\n"
    "for f in db.frames:\n"
    "    sigs = ' '.join('%d|%d|%d' % (s.get_startbit(bit_numbering=1, start_little=True), s.size, s.is_signed)\n"
    "                    for s in sorted(f.signals, key=lambda s: s.get_startbit(bit_numbering=1, start_little=True)))\n"
    "    print('%d %d %s' % (f.arbitration_id.id, f.size, sigs))\n";

QString own(const char* name)
{
    return TestFixtures::own(QStringLiteral("dbc/") + QLatin1String(name));
}

QString shared(const char* name)
{
    return TestFixtures::shared(QStringLiteral("dbc/") + QLatin1String(name));
}

// "start|length|signed" of a signal as the project holds it.
QString layout(quint16 start, quint16 length, bool isSigned)
{
    // The common form of every comparison here: layout(8, 16, true) gives "8|16|1". The sign is
    // written as 1 or 0 because Python's %d prints a boolean that way in the canmatrix dump.
    return QStringLiteral("%1|%2|%3").arg(start).arg(length).arg(isSigned ? 1 : 0);
}

// What the project must hold of each message of the file: the signals that
// are placed, by their little-endian bits, with the sign of the type they
// get. Signals whose sign does not survive go to `unsigned`.
QMap<quint32, QStringList> expectedLayouts(const DbcFile& file, bool j1939, QStringList* signDropped)
{
    // The keys differ by kind: PGN for J1939, the identifier as the file has it for raw CAN.
    // Messages whose identifier does not suit the kind are left out, so the caller does not look
    // for them in the written file.
    QMap<quint32, QStringList> layouts;
    for (const DbcFile::Message& message : file.messages()) {
        if (j1939 ? !DbcGrammar::isExtendedId(message.id) : !DbcGrammar::isCanId(message.id))
            continue;
        const quint32 key = j1939 ? DbcGrammar::pgnOf(message.id) : message.id;
        QStringList signalLayouts;
        for (const DBCSignal& signal : message.signalList) {
            // The expectation comes from the same placement rules in DbcLayout that say whether a
            // signal has a place, at which little-endian bits and with which data type. A signal
            // without a place is not expected back.
            const DbcLayout::Placement p = DbcLayout::place(signal);
            if (!p.placed)
                continue;
            // The sign compared later is that of the data type the signal gets, not that of the
            // file. A signed 12-bit signal placed with an unsigned type is expected back as
            // unsigned, and its name goes to signDropped, which must not be null and is appended
            // to, not cleared.
            const bool isSigned = COHelper::isSignedDataType(p.dataType);
            if (isSigned != signal.isSigned)
                *signDropped << signal.name;
            signalLayouts << layout(p.startBit, p.bitLength, isSigned);
        }
        // Sorted as text, here and in writtenLayouts() alike, so the order of the signals in
        // either file plays no part. The order is not numeric: "16|8|0" comes before "8|8|0".
        signalLayouts.sort();
        // The messages of one PGN make one group: the last of them gives it.
        layouts.insert(key, signalLayouts);
    }
    return layouts;
}

// The layouts of a written file, read back by the project's own reader.
QMap<quint32, QStringList> writtenLayouts(const DbcFile& file, bool j1939)
{
    QMap<quint32, QStringList> layouts;
    for (const DbcFile::Message& message : file.messages()) {
        QStringList signalLayouts;
        for (const DBCSignal& signal : message.signalList) {
            // Expected layouts have no such entry, so one big-endian signal in a written file
            // makes the lists differ, and the failure shows the name of the signal.
            if (signal.bigEndian)
                signalLayouts << QStringLiteral("big-endian ") + signal.name;
            signalLayouts << layout(quint16(signal.startBit), signal.bitLength, signal.isSigned);
        }
        signalLayouts.sort();
        // Keyed in the same way as expectedLayouts(), by PGN or by the identifier with its flag
        // bits. A second message of the same PGN would replace the first one here too.
        layouts.insert(j1939 ? DbcGrammar::pgnOf(message.id) : message.id, signalLayouts);
    }
    return layouts;
}

// Imports a DBC file as the J1939 or the raw CAN import dialog does: J1939
// into line 0, raw CAN into the working line 255.
importrunner::Outcome importDbc(ObjectDataBase& db, const QString& file, bool j1939)
{
    // The importer object decides the target, since both are run with the same last argument 0.
    // Callers that import raw CAN add node 255 to the project beforehand.
    if (j1939) {
        DBCImporter importer;
        return importrunner::run(importer, &db, file, 0);
    }
    RawCanDBCImporter importer;
    return importrunner::run(importer, &db, file, 0);
}

bool setJ1939Identity(ObjectDataBase& db)
{
    // The first entry spells out std::pair so that the element type of the list can be deduced;
    // the other braced entries then convert to it. The function stops at the first setting the
    // project refuses and returns false.
    for (const auto& [item, value] : {std::pair{"identitynumber", "1"}, {"manufacturercode", "100"},
                                      {"ecuinstance", "0"}, {"functioninstance", "0"}, {"function", "0"},
                                      {"vehiclesystem", "0"}, {"vehicleinstance", "0"}, {"industrygroup", "0"},
                                      {"startaddress", "128"}}) {
        if (!db.setJ1939Setting(QLatin1String(item), QLatin1String(value)))
            return false;
    }
    return true;
}

// Selects which line check checkErrors() runs. The line type set in the project by the caller has
// to agree with it.
enum class Check { CANopen, J1939, RawCan };

// The findings of the tool's check of line 0 that name an error, and the
// number of errors it counted (all its messages in `all`).
QStringList checkErrors(ObjectDataBase& db, Check kind, int* counted, QStringList* all = nullptr)
{
    ModelChecker checker;
    QStringList messages;
    // The lambda is called directly while the check runs, so the list is complete when the check
    // returns. It refers to the local list, which is why the connection must not outlive this
    // function.
    QObject::connect(&checker, &ModelChecker::newError, [&messages](const QString& text) { messages << text; });
    bool corrected = false;
    const int errors = kind == Check::CANopen ? checker.checkCANopenLine(0, &db, &corrected)
                     : kind == Check::J1939   ? checker.checkJ1939Line(1, 0, &db, kStackPgns)
                                              : checker.checkRawCanLine(0, &db);
    if (all)
        *all = messages;
    // Only messages with the word "Error" in this spelling are returned. Notes such as "Corrected:
    // ..." are not among them, so a caller that needs those passes `all`. The count is handed back
    // separately, so an error that is counted but worded differently still shows.
    QStringList found;
    for (const QString& message : qAsConst(messages)) {
        if (message.contains(QLatin1String("Error")))
            found << message;
    }
    *counted = errors;
    return found;
}

} // namespace

void TestImportFidelity::initTestCase()
{
    // Test mode moves the standard paths of Qt to separate test locations, so the run neither
    // reads nor changes the settings and data of the user.
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QString out;
    int exitCode = -1;
    // Both conditions are needed: the Python process has to run at all, and the import of
    // canmatrix has to end with exit code 0. A missing module is no failure of the test.
    mHaveCanmatrix = docsfixture::python(QStringLiteral("import canmatrix.formats"), {}, &out, &exitCode)
        && exitCode == 0;
}

void TestImportFidelity::init()
{
    // Qt Test calls this before every test function and every data row. Assigning the new
    // directory destroys the old QTemporaryDir, which removes its files.
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
}

void TestImportFidelity::dbcRoundTrip_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("j1939");
    const char* const ownFiles[] = {"motorola.dbc", "lengths.dbc", "j1939_groups.dbc", "cp1252_comment.dbc",
                                    "body_controller.dbc", "j1939_node.dbc", "crlf_bom_spacing.dbc"};
    // Every file is imported both ways, also where it does not suit the kind. A raw CAN file
    // imported as J1939 must still pass the check, even if no message of it is taken over.
    for (const char* name : ownFiles) {
        QTest::newRow(qPrintable(QStringLiteral("%1 raw").arg(QLatin1String(name)))) << own(name) << false;
        QTest::newRow(qPrintable(QStringLiteral("%1 j1939").arg(QLatin1String(name)))) << own(name) << true;
    }
    for (const char* name : {"choices.dbc", "j1939.dbc", "motohawk.dbc", "multiplex.dbc", "signed.dbc"}) {
        QTest::newRow(qPrintable(QStringLiteral("public %1 raw").arg(QLatin1String(name)))) << shared(name) << false;
        QTest::newRow(qPrintable(QStringLiteral("public %1 j1939").arg(QLatin1String(name)))) << shared(name) << true;
    }
}

// Import, check, save, open, write DBC and read back.
void TestImportFidelity::dbcRoundTrip()
{
    QFETCH(QString, file);
    QFETCH(bool, j1939);
    OZL_SKIP_WITHOUT_FIXTURE(file);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), j1939 ? QStringLiteral("2") : QStringLiteral("4")));
    // Payloads beyond 8 bytes are CAN FD frames.
    QVERIFY(db.setGeneralSetting(QStringLiteral("canfd_supported"), QStringLiteral("1")));
    QVERIFY(setJ1939Identity(db));
    QVERIFY(db.addNode(255, ObjectDataBase::NODE_DATA_T()));

    const importrunner::Outcome outcome = importDbc(db, file, j1939);
    QVERIFY2(outcome.succeeded, qPrintable(outcome.errors.join('\n')));
    if (!j1939) {
        // The raw CAN import dialog copies the identifiers of the working line.
        for (const quint32 id : db.getCANIDs(255, Tx))
            QVERIFY(db.copyCANID(&db, 255, 0, id, Tx, Tx, 1));
    }
    const QString log = outcome.log.join(QLatin1Char('\n'));

    int counted = 0;
    // Both conditions count: no message that names an error and a count of zero. The import log is
    // added to the failure text because it often tells which signal was changed on the way.
    const QStringList errors = checkErrors(db, j1939 ? Check::J1939 : Check::RawCan, &counted);
    QVERIFY2(errors.isEmpty() && counted == 0, qPrintable(errors.join('\n') + QStringLiteral("\nlog:\n") + log));

    const QString projectPath = mDir->filePath(QStringLiteral("project.pxap"));
    QVERIFY(db.saveDatabase(projectPath));
    // A second database object is filled from the saved file alone, and the generators get this
    // one. A value that is lost in saving or loading therefore fails the comparison below.
    ObjectDataBase saved;
    QVERIFY(saved.openDataBase(projectPath));

    QString written;
    if (j1939) {
        DBCGenerator generator;
        QVERIFY2(docsfixture::run(generator, saved, mDir->path(), 0), qPrintable(generator.generatorErrorText()));
        // The J1939 file is found under the name proj.dbc, while the raw CAN generator is asked
        // for the path it wrote. A change of the default output name would break only this branch.
        written = mDir->filePath(QStringLiteral("proj.dbc"));
    } else {
        RawCANDBCGenerator generator;
        QVERIFY2(docsfixture::run(generator, saved, mDir->path(), 0), qPrintable(generator.generatorErrorText()));
        written = generator.outputFilePath();
    }

    DbcFile original;
    QVERIFY(original.read(file));
    DbcFile back;
    QVERIFY2(back.read(written), qPrintable(back.errorString()));
    // A file the reader accepts may still have lines it reports as problems. The generators must
    // not write such lines.
    QVERIFY2(back.problems().isEmpty(), qPrintable(back.problems().join('\n')));

    QStringList signDropped;
    const QMap<quint32, QStringList> expected = expectedLayouts(original, j1939, &signDropped);
    const QMap<quint32, QStringList> found = writtenLayouts(back, j1939);
    // The loop goes over the expected messages, so a further message in the written file is no
    // failure. Within one message the lists must be equal, so a filler element written out as a
    // signal would be one.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        quint32 key = it.key();
        // A raw CAN identifier changes form twice, from the file into the project and back into
        // the written file, so the key takes the same way. The project holds 0x38FEF1FE, for
        // example, where the 29-bit identifier is 0x18FEF1FE. PGN keys are the same on both sides.
        if (!j1939)
            key = RawCANDBCGenerator::dbcMessageId(RawCanDBCImporter::storedCanId(key));
        QVERIFY2(found.contains(key), qPrintable(QString::number(key, 16)));
        QCOMPARE(found.value(key), it.value());
    }
    // What the project could not keep is named.
    for (const QString& name : qAsConst(signDropped))
        QVERIFY2(log.contains(name), qPrintable(name + QStringLiteral(" is not named in:\n") + log));

    // The raw CAN file keeps the DLC of every message.
    if (!j1939) {
        for (const DbcFile::Message& message : original.messages()) {
            const DbcFile::Message* writtenMessage =
                back.message(RawCANDBCGenerator::dbcMessageId(RawCanDBCImporter::storedCanId(message.id)));
            // Three kinds of message are passed over: the pseudo message that collects signals
            // without a message, messages with DLC 0, and those not written. A message wrongly
            // missing has already failed above if its identifier is a valid one.
            if (message.id == DbcFile::IndependentSignalsId || message.dlc == 0 || !writtenMessage)
                continue;
            QCOMPARE(writtenMessage->dlc, message.dlc);
        }
    }

    // An independent reader takes the written file the same way.
    if (!mHaveCanmatrix)
        return;
    // The dump has one line per frame: identifier, DLC, then the layouts. Comparing it with what
    // DbcFile read guards against a writer and a reader that share the same mistake.
    QString dump;
    int exitCode = -1;
    QVERIFY(docsfixture::python(QString::fromLatin1(kCanmatrixDump), {written}, &dump, &exitCode));
    QVERIFY2(exitCode == 0, qPrintable(dump));
    QStringList lines;
    for (const QString& line : dump.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines << line.trimmed();
    for (const DbcFile::Message& message : back.messages()) {
        QStringList signalLayouts;
        for (const DBCSignal& signal : message.signalList)
            signalLayouts << layout(quint16(signal.startBit), signal.bitLength, signal.isSigned);
        // The script sorts by the number of the start bit, so the order has to be numeric here
        // too. As text, "16|8|0" would come before "8|8|0" and the lines would differ.
        std::sort(signalLayouts.begin(), signalLayouts.end(), [](const QString& a, const QString& b) {
            return a.section(QLatin1Char('|'), 0, 0).toInt() < b.section(QLatin1Char('|'), 0, 0).toInt();
        });
        // Bit 31 marks an extended frame in a DBC file and is not part of the identifier canmatrix
        // prints, so it is masked off: 0x98FEF1FE becomes 419361278. With DLC 8 and one unsigned
        // byte at bit 0 the line is "419361278 8 0|8|0". Trimming removes the blank left behind
        // when a message has no signals.
        const QString line = QStringLiteral("%1 %2 %3")
                                 .arg(message.id & 0x7FFFFFFFu)
                                 .arg(message.dlc)
                                 .arg(signalLayouts.join(QLatin1Char(' ')))
                                 .trimmed();
        QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral(" not in\n") + dump));
    }
}

void TestImportFidelity::dbcLog_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("j1939");
    QTest::addColumn<QStringList>("notes");

    // The notes are the full text of the log, one entry per message, so any change of wording in
    // the importers has to be made here as well.
    const QStringList motorola = {
        "Message \"Status\" (0x100): not imported: Speed (big-endian over several bytes)."};
    QTest::newRow("motorola raw") << own("motorola.dbc") << false << motorola;
    // 0x100 is an 11-bit identifier, from which no PGN can be taken. The J1939 importer refuses
    // the message as a whole and names all its signals, whereas the raw import of the same file
    // loses only Speed.
    QTest::newRow("standard identifier in J1939") << own("motorola.dbc") << true
                                                  << QStringList{"Message \"Status\" (0x100): the identifier is no J1939 "
                                                                 "identifier of 29 bits; the message and its signals are not "
                                                                 "imported: Mode, Flag, Level, Speed, Count."};
    // Without CAN FD a frame holds 8 bytes.
    const QStringList lengths = {
        "Message \"Lengths\" (0x200): imported unsigned, no signed type of their length: Signed12; imported as byte "
        "strings, no number type of their length: Seventeen; not imported: Text72 (beyond the 8 bytes of a frame); "
        "DLC 24 not kept (a frame holds at most 8 bytes without CAN FD)."};
    // dbcLog() does not switch CAN FD on, so Text72 and the DLC of 24 are refused here.
    // dbcRoundTrip() switches it on and expects the same file to keep its DLC.
    QTest::newRow("lengths raw") << own("lengths.dbc") << false << lengths;
    // Lost attributes are counted per kind, so one signal may be counted under several. Signals
    // that are not imported or get another type are named instead. Identifiers appear as the file
    // has them, with bit 31 set for extended frames, as in 0x98FF1234.
    QTest::newRow("model limits raw")
        << own("body_controller.dbc") << false
        << QStringList{"Message \"LampStatus\" (0x200): not kept: factor and offset of 1 signal, range of 2 signals, "
                       "unit of 1 signal, value table of 1 signal; not imported: OilTemperature (big-endian over "
                       "several bytes).",
                       "Message \"GearSelect\" (0x201): not kept: range of 1 signal, value table of 1 signal.",
                       "Message \"Odometer32\" (0x202): not kept: unit of 1 signal.",
                       "Message \"Odometer33\" (0x203): not kept: range of 1 signal, unit of 1 signal; imported as "
                       "byte strings, no number type of their length: Distance33.",
                       "Message \"Odometer64\" (0x204): not kept: range of 1 signal, unit of 1 signal.",
                       "Message \"Diagnosis\" (0x98FF1234): not kept: range of 1 signal; multiplexed by a switch, not "
                       "imported (the switch is kept as a plain signal): Voltage, Current, FaultA, FaultB, FaultCode."};
    // The lowest free SPN is sought anew in each group: TSC1, EEC1_Engine2 and ET1 all begin at 0.
    // Signals whose SPN the file gives, such as 190 in PGN 61444, do not appear in the note.
    QTest::newRow("j1939 groups")
        << own("j1939_groups.dbc") << true
        << QStringList{"Message \"TSC1\" (0x8C000003): not kept: factor and offset of 2 signals, range of 3 signals, "
                       "unit of 2 signals; SPN numbers the file does not give, taken from the lowest free: "
                       "OverrideControlMode as 0, RequestedTorque as 1.",
                       "Message \"EEC1\" (0x8CF004FE) is merged into the group of message \"EEC1_Engine2\" "
                       "(0x8CF00401), which has the same PGN 61444 (0xF004) and gives the group its name and signals; "
                       "its signals are not imported: TorqueMode, DemandTorque, EngineSpeed.",
                       "Message \"EEC1_Engine2\" (0x8CF00401): not kept: factor and offset of 1 signal, range of 3 "
                       "signals, unit of 1 signal; SPN numbers the file does not give, taken from the lowest free: "
                       "TorqueMode as 0, StarterMode as 1.",
                       "Message \"ET1\" (0x98FEEEFE): imported unsigned, no signed type of their length: OilTrend; "
                       "imported as byte strings, no number type of their length: Seventeen; SPN numbers the file "
                       "does not give, taken from the lowest free: CoolantTemp as 0, Nine as 1, Seventeen as 2, level "
                       "as 3, 9Lives as 4, OilTrend as 5."};
    // An identifier above 11 bits without the flag of an extended frame is
    // taken as one of 29 bits, and named.
    const QString plainExtended = QStringLiteral(
        "Message \"Tachograph\" (0xCFE6CEE): the identifier lies above 0x7FF without the flag of an extended frame; "
        "it is taken as an identifier of 29 bits.");
    QTest::newRow("plain 29-bit identifier raw") << own("standard_above_7ff.dbc") << false << QStringList{plainExtended};
    // The same file shows both cases for J1939: 0x100 is refused, while 0xCFE6CEE is taken over in
    // spite of the missing flag. The second note is shared with the raw CAN row, so both importers
    // must word it alike.
    QTest::newRow("plain 29-bit identifier j1939")
        << own("standard_above_7ff.dbc") << true
        << QStringList{"Message \"Plain\" (0x100): the identifier is no J1939 identifier of 29 bits; the message and "
                       "its signals are not imported: Level.",
                       plainExtended};
    // Problems of single lines come first, with their line numbers in the fixture, then the notes
    // per message. Inserting a line into the fixture changes these numbers. Far is refused because
    // 65535 + 8 passes the 16-bit range, although the start bit alone would fit.
    QTest::newRow("refused lines")
        << own("parser_problems.dbc") << false
        << QStringList{"Line 12: signal \"Early\" belongs to no message; it is not imported",
                       "Line 14: the identifier 18446744073709551615 of message \"Huge\" is no number of 32 bits; the "
                       "message and its signals are not imported",
                       "Line 23: comment for message 4096, which the file does not define",
                       "Message \"Plain\" (0x10): not imported: Broken (signal line not understood, line 19), "
                       "Far (bit position 65535 or length 8 beyond 16 bits), Empty (length 0)."};
}

// The log names per message what the project could not keep.
void TestImportFidelity::dbcLog()
{
    QFETCH(QString, file);
    QFETCH(bool, j1939);
    QFETCH(QStringList, notes);
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addNode(255, ObjectDataBase::NODE_DATA_T()));
    const importrunner::Outcome outcome = importDbc(db, file, j1939);
    QVERIFY(outcome.succeeded);
    // The whole list is compared, so a note too many, a missing one or another order fails as
    // well.
    QCOMPARE(outcome.log, notes);
}

// J1939: PGN 0 is a group like any other; the messages of one PGN from
// several source addresses make one group, which the log names; the
// cycle-time default applies to messages without their own; comments over
// several lines are kept whole.
void TestImportFidelity::dbcGroups()
{
    // The expected values follow from identifiers that also appear in the log. 0x8CF004FE and
    // 0x8CF00401 differ only in the last byte, the source address, and both give PGN 0xF004, which
    // is 61444.
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    DBCImporter importer;
    const importrunner::Outcome outcome = importrunner::run(importer, &db, own("j1939_groups.dbc"), 0);
    QVERIFY(outcome.succeeded);
    // Three groups remain. 0x8C000003 gives PGN 0, which must not be taken for "no PGN", and
    // 0x98FEEEFE gives 0xFEEE, which is 65262.
    QCOMPARE(db.getPGNs(0, Tx), (QList<quint32>{0, 61444, 65262}));

    ObjectDataBase::PGN tsc1;
    QVERIFY(db.getPGNData(0, 0, Tx, tsc1));
    QCOMPARE(tsc1.name, QStringLiteral("TSC1"));
    // The priority is held in bits 26 to 28 of the identifier: 0x0C000003 shifted right by 26
    // gives 3.
    QCOMPARE(int(tsc1.priority), 3);
    QCOMPARE(int(tsc1.cycletime_ms), 100);
    QVERIFY(db.existsSPN(0, 0, 898, Tx));

    ObjectDataBase::PGN eec1;
    QVERIFY(db.getPGNData(0, 61444, Tx, eec1));
    QCOMPARE(eec1.name, QStringLiteral("EEC1_Engine2"));
    // The cycle time is 100 even though the comment of the group, checked further down, speaks of
    // 20 ms. Comment text has no influence on it.
    QCOMPARE(int(eec1.cycletime_ms), 100);
    const QString log = outcome.log.join(QLatin1Char('\n'));
    QVERIFY2(log.contains(QLatin1String("Message \"EEC1\" (0x8CF004FE) is merged into the group of message "
                                        "\"EEC1_Engine2\" (0x8CF00401), which has the same PGN 61444 (0xF004) and "
                                        "gives the group its name and signals; its signals are not imported: "
                                        "TorqueMode, DemandTorque, EngineSpeed.")),
             qPrintable(log));
    QStringList names;
    for (const quint32 spn : db.getSPNs(0, 61444, Tx)) {
        QString name;
        QVERIFY(db.getSPNName(0, 61444, Tx, spn, name));
        names << name;
    }
    // Dummy entries fill the bits between the signals and have SPNs of their own. The names come
    // from EEC1_Engine2; DemandTorque, which belongs to the merged EEC1, must not appear.
    QCOMPARE(names, (QStringList{"TorqueMode", "Dummy", "EngineSpeed", "Dummy", "StarterMode"}));

    ObjectDataBase::PGN et1;
    QVERIFY(db.getPGNData(0, 65262, Tx, et1));
    QCOMPARE(int(et1.cycletime_ms), 100);
    QStringList variables;
    for (const quint32 spn : db.getSPNs(0, 65262, Tx)) {
        ObjectDataBase::SPN data;
        QVERIFY(db.getSPNData(0, 65262, Tx, spn, data));
        // The condition leaves out the Dummy entries, so the list below holds only signals of the
        // file. Name and variable name are inserted in one call of arg(), so a percent sign in the
        // name could not be taken for a place marker.
        if (data.implementation == 2)
            variables << QStringLiteral("%1 %2 %3").arg(data.name, data.varname).arg(data.datatype);
    }
    // The variable name is not simply the signal name: 9Lives keeps its name, but gets the
    // variable l, because a C identifier cannot begin with a digit.
    QCOMPARE(variables, (QStringList{"CoolantTemp ct 2", "Nine n 106", "Seventeen s 10", "level level 104",
                                     "9Lives l 5", "OilTrend ot 109"}));

    // The comments of the file with their line breaks; a group whose
    // message has none takes that of a merged message.
    QCOMPARE(eec1.desc, QStringLiteral("Electronic engine controller 1:\nengine speed and torque,\n  sent every 20 ms."));
    QVERIFY(db.existsSPN(0, 61444, 190, Tx));
    ObjectDataBase::SPN coolant;
    // SPN 0 is a number the importer assigned, as the file gives none for CoolantTemp. If the
    // assignment changes, this lookup finds another signal, which the comparison of the name
    // shows.
    QVERIFY(db.getSPNData(0, 65262, Tx, 0, coolant));
    QCOMPARE(coolant.name, QStringLiteral("CoolantTemp"));
    QCOMPARE(coolant.desc, QStringLiteral("Engine coolant temperature,\nover two lines."));
}

// A UTF-8 file with a byte order mark and CR LF line ends is read as UTF-8,
// whatever the blanks between its parts.
void TestImportFidelity::dbcUtf8ByteOrderMark()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("4")));
    QVERIFY(db.addNode(255, ObjectDataBase::NODE_DATA_T()));
    RawCanDBCImporter importer;
    QVERIFY(importrunner::run(importer, &db, own("crlf_bom_spacing.dbc"), 0).succeeded);
    // The project keeps the extended identifier with bit 29 set on top of its 29 bits: 0x38FEF1FE
    // stands for 0x18FEF1FE. Later lookups in the project must use this form.
    QCOMPARE(db.getCANIDs(255, Tx), (QList<quint32>{0x500, 0x38FEF1FE}));
    ObjectDataBase::CANID record;
    QVERIFY(db.getCANIDData(255, 0x38FEF1FE, Tx, record));
    QCOMPARE(record.name, QStringLiteral("EngineTemps"));
    // Collected by name, because filler elements may stand between the signals and shift their
    // numbers. Several elements of the same name fall together here, which does no harm to the
    // signals looked up.
    QMap<QString, ObjectDataBase::DataElement> elements;
    for (const quint32 number : db.getDataElements(255, 0x38FEF1FE, Tx)) {
        ObjectDataBase::DataElement element;
        QVERIFY(db.getDataElementData(255, 0x38FEF1FE, Tx, number, element));
        elements.insert(element.name, element);
    }
    QVERIFY2(elements.contains("Level") && elements.contains("Mode"), qPrintable(elements.keys().join(", ")));
    QCOMPARE(elements.value("Mode").desc, QStringLiteral("K\u00fchlmittel, Vorlauf"));
    QCOMPARE(elements.value("Mode").bitpos, quint16(32));
    QCOMPARE(elements.value("Mode").bitsize, quint16(4));
}

// A file that is not UTF-8 is read as Windows-1252; the writers write
// Windows-1252 where every character fits, else UTF-8.
void TestImportFidelity::dbcWindows1252()
{
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("4")));
    QVERIFY(db.addNode(255, ObjectDataBase::NODE_DATA_T()));
    RawCanDBCImporter importer;
    QVERIFY(importrunner::run(importer, &db, own("cp1252_comment.dbc"), 0).succeeded);
    const quint32 id = 0x38FEF1FE;
    ObjectDataBase::CANID record;
    QVERIFY(db.getCANIDData(255, id, Tx, record));
    // The dash and the euro sign are in Windows-1252 but not in Latin-1, so reading the file as
    // Latin-1 would not give this text. The umlauts and the degree sign alone could not tell the
    // two apart.
    const QString comment = QStringLiteral("\u00d6ltemperatur in \u00b0C \u2013 gemessen am K\u00fchler, 5 \u20ac");
    QCOMPARE(record.desc, comment);
    ObjectDataBase::DataElement element;
    QVERIFY(db.getDataElementData(255, id, Tx, 0, element));
    QCOMPARE(element.desc, QStringLiteral("Grad \u00b0C"));

    QVERIFY(db.copyCANID(&db, 255, 0, id, Tx, Tx, 1));
    RawCANDBCGenerator generator;
    QVERIFY(docsfixture::run(generator, db, mDir->path(), 0));
    QFile written(generator.outputFilePath());
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The raw bytes are examined, since the project's reader understands both encodings and would
    // hide which one was written.
    const QByteArray bytes = written.readAll();
    QVERIFY(bytes.contains(DbcText::encode(comment)));
    QVERIFY(!bytes.contains(comment.toUtf8()));

    // A character Windows-1252 does not have: the whole file is UTF-8.
    record.desc = QStringLiteral("\u0141\u00f3d\u017a \u2264 5");
    QVERIFY(db.addCANID(0, id, record));
    RawCANDBCGenerator utf8;
    QVERIFY(docsfixture::run(utf8, db, mDir->path(), 0));
    QFile again(utf8.outputFilePath());
    QVERIFY(again.open(QIODevice::ReadOnly));
    const QByteArray utf8Bytes = again.readAll();
    QVERIFY(utf8Bytes.contains(record.desc.toUtf8()));
    // This text would fit Windows-1252. It must be UTF-8 nevertheless, because a file in two
    // encodings could not be decoded as a whole.
    QVERIFY(utf8Bytes.contains(QStringLiteral("Grad \u00b0C").toUtf8()));
    DbcFile back;
    QVERIFY(back.read(utf8.outputFilePath()));
    // value(0) gives an empty message if nothing was read, so the comparison fails instead of
    // reading beyond the list.
    QCOMPARE(back.messages().value(0).comment, record.desc);
}

// Numbers that do not fit the project: the entry is refused and the log
// names it; nothing is cut to fit.
void TestImportFidelity::dbcOutOfRange_data()
{
    // Each row is run through both importers, so a note holds only the part of the text that both
    // logs share.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("messages"); // imported as CAN-IDs and as PGNs
    QTest::addColumn<QString>("note");

    const QByteArray signal = " SG_ A : 0|8@1+ (1,0) [0|0] \"\" X\n";
    QTest::newRow("identifier 2^64-1") << "BO_ 18446744073709551615 M: 8 X\n" + signal << 0
                                       << "the identifier 18446744073709551615 of message \"M\"";
    // 2^32 cut to 32 bits would be 0, a valid identifier. This is why the test also asks that no
    // CAN-ID 0 exists.
    QTest::newRow("identifier 2^32") << "BO_ 4294967296 M: 8 X\n" + signal << 0
                                     << "the identifier 4294967296 of message \"M\"";
    // 1073741824 is 0x40000000: it fits 32 bits, but has bit 30 set, beyond the 29 bits of an
    // identifier. The next row sets the same bit together with the flag of an extended frame.
    QTest::newRow("identifier of 30 bits") << "BO_ 1073741824 M: 8 X\n" + signal << 0
                                           << "Message \"M\" (0x40000000): the identifier";
    QTest::newRow("extended identifier of 30 bits") << "BO_ 3221225473 M: 8 X\n" + signal << 0
                                                    << "Message \"M\" (0xC0000001): the identifier";
    // From here on the message itself is valid, with identifier 0x8CF004FE and PGN 61444, so it is
    // imported and only the signal is refused. A start bit of 65536 cut to 16 bits would be 0.
    QTest::newRow("start bit of 17 bits") << QByteArray("BO_ 2364540158 M: 8 X\n SG_ A : 65536|8@1+ (1,0) [0|0] \"\" X\n") << 1
                                          << "A (bit position 65536 or length 8 beyond 16 bits)";
    QTest::newRow("length of 17 bits") << QByteArray("BO_ 2364540158 M: 8 X\n SG_ A : 0|70000@1+ (1,0) [0|0] \"\" X\n") << 1
                                       << "A (bit position 0 or length 70000 beyond 16 bits)";
    // Start and length each fit 16 bits here, but the signal ends beyond them: 65530 + 8 is 65538,
    // which would wrap round to 2.
    QTest::newRow("end beyond 16 bits") << QByteArray("BO_ 2364540158 M: 8 X\n SG_ A : 65530|8@1+ (1,0) [0|0] \"\" X\n") << 1
                                        << "A (bit position 65530 or length 8 beyond 16 bits)";
}

void TestImportFidelity::dbcOutOfRange()
{
    QFETCH(QByteArray, body);
    QFETCH(int, messages);
    QFETCH(QString, note);
    QFile file(mDir->filePath(QStringLiteral("in.dbc")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("VERSION \"\"\n\nBS_:\n\nBU_: X\n\n" + body);
    // Closing flushes the buffered text to disk; the importers open the file again by its name.
    file.close();

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addNode(255, ObjectDataBase::NODE_DATA_T()));
    RawCanDBCImporter raw;
    const importrunner::Outcome rawOutcome = importrunner::run(raw, &db, file.fileName(), 0);
    QVERIFY(rawOutcome.succeeded);
    QCOMPARE(db.getCANIDs(255, Tx).size(), messages);
    QVERIFY2(rawOutcome.log.join('\n').contains(note), qPrintable(rawOutcome.log.join('\n')));
    // Nothing was cut into the fields: no identifier 0, no signal at bit 0.
    QVERIFY(!db.existsCANID(255, 0, Tx));
    // Only filler may remain in a message whose single signal was refused. For the refused
    // identifiers the list is empty and the loop does nothing.
    for (const quint32 id : db.getCANIDs(255, Tx)) {
        for (const quint32 number : db.getDataElements(255, id, Tx)) {
            ObjectDataBase::DataElement element;
            QVERIFY(db.getDataElementData(255, id, Tx, number, element));
            QCOMPARE(element.name, QStringLiteral("padding"));
        }
    }

    DBCImporter j1939;
    const importrunner::Outcome j1939Outcome = importrunner::run(j1939, &db, file.fileName(), 0);
    QVERIFY(j1939Outcome.succeeded);
    QCOMPARE(db.getPGNs(0, Tx).size(), messages);
    QVERIFY2(j1939Outcome.log.join('\n').contains(note), qPrintable(j1939Outcome.log.join('\n')));
    for (const quint32 pgn : db.getPGNs(0, Tx)) {
        for (const quint32 number : db.getSPNs(0, pgn, Tx)) {
            QString name;
            QVERIFY(db.getSPNName(0, pgn, Tx, number, name));
            QCOMPARE(name, QStringLiteral("Dummy"));
        }
    }
}

// A CANopen project of the settings every line needs, for the check.
bool canopenProject(ObjectDataBase& db)
{
    return db.createNewDataBase() && db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1"))
        && db.setGeneralSetting(QStringLiteral("co_node_id"), QStringLiteral("1"))
        && db.setGeneralSetting(QStringLiteral("receivebuffersize"), QStringLiteral("10"))
        && db.setGeneralSetting(QStringLiteral("transmitbuffersize"), QStringLiteral("10"))
        && db.setGeneralSetting(QStringLiteral("co_timer_interval"), QStringLiteral("1000"));
}

bool importEds(ObjectDataBase& db, const QString& path)
{
    EDSImporter importer;
    return importrunner::run(importer, &db, path, 0).succeeded;
}

// Written strings and receive and transmit PDOs without mapping: the check
// gives both PDOs the same verdict, and the generated dictionary compiles.
void TestImportFidelity::edsStringsAndPdos()
{
    ObjectDataBase db;
    QVERIFY(canopenProject(db));
    QVERIFY(importEds(db, TestFixtures::own(QStringLiteral("eds/pdo_strings.eds"))));
    // The variable names are built from the decimal index and the sub-index: 0x2000 is 8192, so
    // sub-index 0 gives v_81920.
    for (const auto& [index, implementation] : {std::pair{0x2000, 2}, {0x2001, 2}}) {
        ObjectDataBase::SUBINDEX_DATA_T sub;
        QVERIFY(db.getSubIndexData(0, quint16(index), 0, sub));
        QCOMPARE(int(sub.implementation), implementation);
        QCOMPARE(sub.varname, QStringLiteral("v_%1%2").arg(index).arg(0));
    }
    QStringList all;
    int counted = 0;
    // This call has to come before the comparisons below, because the check itself disables the
    // PDOs and writes the new COB-IDs into the project. The corrections are no errors, so they are
    // found only in the full list.
    QVERIFY2(checkErrors(db, Check::CANopen, &counted, &all).isEmpty() && counted == 0, qPrintable(all.join('\n')));
    const QString corrected = QStringLiteral("<i>Corrected: Object 0x%1</i>: The COB-ID of this PDO has been disabled");
    QVERIFY2(all.filter(corrected.arg(QLatin1String("1400"))).size() == 1, qPrintable(all.join('\n')));
    QVERIFY2(all.filter(corrected.arg(QLatin1String("1800"))).size() == 1, qPrintable(all.join('\n')));
    // Bit 31 of a COB-ID marks the PDO as not valid in CANopen. It is added to the base, 0x200 for
    // the receive PDO and 0x180 for the transmit PDO, and the reference to the node ID is kept.
    QCOMPARE(db.getSubIndexValue(0, 0x1400, 1), QStringLiteral("$NODEID+0x80000200"));
    QCOMPARE(db.getSubIndexValue(0, 0x1800, 1), QStringLiteral("$NODEID+0x80000180"));

    GeneratorRequest request;
    request.kind = GeneratorKind::ObjDict;
    std::unique_ptr<AbstractGenerator> generator(GeneratorRegistry::create(request));
    QVERIFY(generator);
    QVERIFY2(docsfixture::run(*generator, db, mDir->path(), 0), qPrintable(generator->generatorErrorText()));
    // The headers must lie in the directory that is also the include path before the compiler is
    // called, or the generated source could not find them.
    QVERIFY(ObjDictFixture::writeCompileHeaders(mDir->path(), false, db));
    const QString errors = CCompiler::syntaxErrors({mDir->filePath(QStringLiteral("gen_objdict.c"))}, {mDir->path()});
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
}

void TestImportFidelity::valuesThroughXdd_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("ParameterValue only") << TestFixtures::own(QStringLiteral("eds/shapes/parameter_value.eds"));
    QTest::newRow("e35.eds") << TestFixtures::shared(QStringLiteral("eds/e35.eds"));
}

// An EDS written as XDD, read back and written as EDS again keeps the
// default value of every sub-object, those the file gives as
// ParameterValue alone among them.
void TestImportFidelity::valuesThroughXdd()
{
    QFETCH(QString, file);
    OZL_SKIP_WITHOUT_FIXTURE(file);
    ObjectDataBase first;
    QVERIFY(canopenProject(first));
    QVERIFY(importEds(first, file));

    // Every output gets the base name "trip", which is how trip.eds is found below. The result is
    // false both when the registry has no generator for the kind and when the generator fails.
    const auto generate = [&](GeneratorKind kind, ObjectDataBase& db) {
        GeneratorRequest request;
        request.kind = kind;
        std::unique_ptr<AbstractGenerator> generator(GeneratorRegistry::create(request));
        return generator && docsfixture::run(*generator, db, mDir->path(), 0, false, QStringLiteral("trip"));
    };
    QVERIFY(generate(GeneratorKind::Xdd, first));
    const QStringList xdd = QDir(mDir->path()).entryList({QStringLiteral("*.xdd")}, QDir::Files);
    // Exactly one file may match, which holds because the directory is new for each row. A second
    // XDD would leave open which one is read back.
    QCOMPARE(xdd.size(), 1);
    ObjectDataBase second;
    // The second and third projects start empty apart from the basic settings, so a value found in
    // them can only have come through the file just read.
    QVERIFY(canopenProject(second));
    XDDImporter xddImporter;
    QVERIFY(importrunner::run(xddImporter, &second, mDir->filePath(xdd.first()), 0).succeeded);
    QVERIFY(generate(GeneratorKind::Eds, second));
    ObjectDataBase third;
    QVERIFY(canopenProject(third));
    QVERIFY(importEds(third, mDir->filePath(QStringLiteral("trip.eds"))));

    int values = 0;
    // The loop follows the objects of the first project, so an object added on the way is not
    // noticed. One that got lost gives another value than the first project and fails.
    for (const quint16 index : first.getIndices(0)) {
        for (const quint8 sub : first.getSubIndices(0, index)) {
            const QString value = first.getSubIndexValue(0, index, sub);
            if (value.isEmpty())
                continue;
            ++values;
            // A number may come back in another notation ("0x8" as 8).
            const QString back = third.getSubIndexValue(0, index, sub);
            bool number = false;
            bool backNumber = false;
            // Base 0 takes the notation from the prefix: "0x8" and "8" both give 8, and a leading
            // 0 means octal. A value such as "$NODEID+0x200" is no number, so it is compared as
            // text.
            const qlonglong a = value.toLongLong(&number, 0);
            const qlonglong b = back.toLongLong(&backNumber, 0);
            const QByteArray where = QStringLiteral("0x%1/%2: %3, back %4").arg(index, 4, 16).arg(sub).arg(value, back).toUtf8();
            QVERIFY2(number && backNumber ? a == b : back == value, where);
        }
    }
    // Without this a file from which no default value was read would pass, since the loop would
    // have compared nothing.
    QVERIFY(values > 0);
}

// The main function creates a QCoreApplication, so the test runs without a display. The moc file
// is included because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestImportFidelity)
#include "tst_importfidelity.moc"
