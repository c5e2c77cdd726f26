/*
 * Runs the J1939 and the raw CAN writer on small databases built in code and checks the DBC files
 * they produce. The setup fills one line with both kinds of messages, writes both files into one
 * folder, keeps the raw CAN text and, when canmatrix is available, a map of the frames it parsed.
 * The parse test and the test of the raw text only read that shared result. The other tests that
 * write files build their own database in a temporary folder, so they depend neither on each other
 * nor on their order.
 */
#include "dbc/dbcgenerator.h"
#include "dbc/dbctext.h"
#include "dbc/rawcandbcgenerator.h"
#include "cohelper.h"
#include "docsfixture.h"
#include "objectdatabase.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The raw CAN and the J1939 DBC files of one J1939 + CAN line, each read back
// by an independent DBC parser, and the raw CAN writer's own rules.
class TestRawCanDbcGenerator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bothFilesParsed_data();
    void bothFilesParsed();
    void distinctFileNames_data();
    void distinctFileNames();
    void messageIds_data();
    void messageIds();
    void textOfTheFile();
    void uniqueNames();
    void signalForms_data();
    void signalForms();
    void signalComments();
    void fileEncoding_data();
    void fileEncoding();
    void unopenableFile();

private:
    QTemporaryDir mDir;
    // The id in the key is decimal and has no extended flag, so a lookup uses the plain 11 or 29
    // bit identifier. The map stays empty when canmatrix cannot be imported.
    QMap<QString, QString> mParsed;   // "<file>:<id>" -> parsed frame
    QString mRawText;
    // Tells a missing parser, which skips the parse test, from a parser that rejects a file, which
    // fails the setup.
    bool mHaveCanmatrix = false;
};

namespace {

// One line per frame: id, extended, DLC, cycle time, J1939 priority, PGN and
// source address (or "-"), then the signals as name:start:length:signed.
const char kDump[] =
    "import sys, canmatrix.formats\n"
    "for path in sys.argv[1:]:\n"
    "    db = canmatrix.formats.loadp_flat(path)\n"
    "    for f in db.frames:\n"
    "        a = f.arbitration_id\n"
    "        j = '%d %d %d' % (a.j1939_priority, a.pgn, a.j1939_source) if a.extended else '- - -'\n"
    "        sigs = ' '.join('%s:%d:%d:%d' % (s.name, s.start_bit, s.size, s.is_signed)\n"
    "                        for s in sorted(f.signals, key=lambda s: s.start_bit))\n"
    "        print('%s:%d %d %d %d %s %s' % (path.rsplit('/', 1)[-1], a.id, a.extended, f.size, f.cycle_time, j, sigs))\n";

} // namespace

// Qt Test runs this once before the other slots and runs none of them if it fails, so a writer
// that fails here stops the whole class.
void TestRawCanDbcGenerator::initTestCase()
{
    // Redirects the writable standard paths to test locations. It has to come before the database
    // is created, so that whatever uses those paths stays away from the user's own data.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(mDir.isValid());
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("7")));
    QVERIFY(docsfixture::fillJ1939(db, 0));
    QVERIFY(docsfixture::fillRawCan(db, 0));

    DBCGenerator j1939;
    QVERIFY2(docsfixture::run(j1939, db, mDir.path(), 0), qPrintable(j1939.generatorErrorText()));
    RawCANDBCGenerator raw;
    QVERIFY2(docsfixture::run(raw, db, mDir.path(), 0), qPrintable(raw.generatorErrorText()));
    // The J1939 writer has already put proj.dbc into this folder, so the raw CAN file must carry
    // the suffix or it would replace it.
    QCOMPARE(raw.outputFilePath(), mDir.filePath(QStringLiteral("proj_rawcan.dbc")));
    mRawText = docsfixture::readText(raw.outputFilePath());
    QVERIFY(!mRawText.isEmpty());

    QString output;
    int exitCode = -1;
    // A bare import is tried first, because a failure at this point means only that the module or
    // Python is unavailable. The early return comes after the raw text is stored, so the tests of
    // that text still run.
    mHaveCanmatrix = docsfixture::python(QStringLiteral("import canmatrix.formats"), {}, &output, &exitCode) && exitCode == 0;
    if (!mHaveCanmatrix)
        return;
    // Both files go through one Python run. The script cuts each path down to its file name, which
    // makes the keys independent of the temporary folder.
    QVERIFY(docsfixture::python(QString::fromLatin1(kDump), { mDir.filePath(QStringLiteral("proj.dbc")), raw.outputFilePath() },
                                &output, &exitCode));
    QVERIFY2(exitCode == 0, qPrintable(output));
    // The first blank separates key and value: "proj_rawcan.dbc:291 0 5 20 - - - speed:0:16:0" is
    // stored under "proj_rawcan.dbc:291" with the rest as its value.
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        mParsed.insert(line.section(QLatin1Char(' '), 0, 0), line.section(QLatin1Char(' '), 1));
}

void TestRawCanDbcGenerator::bothFilesParsed_data()
{
    QTest::addColumn<QString>("frame");      // file:id
    QTest::addColumn<QString>("expected");   // extended dlc cycle priority pgn source signals

    // J1939: identifiers carry priority, PGN and the line's address 0x21; a
    // dummy SPN leaves its gap, strings keep the library's default sign.
    QTest::newRow("j1939 rx PDU1") << QString("proj.dbc:%1").arg(0x18EF21FE)
                                   << "1 8 0 6 61184 254 a:0:8:0 b:8:16:0 c:24:3:0";
    // 0x0CFF1021 splits into priority 3 (0x0C shifted right by two), PGN 0xFF10 = 65296 and source
    // 0x21 = 33. The last signal ends at bit 125 + 3 = 128, hence 16 bytes.
    QTest::newRow("j1939 tx PDU2 cyclic") << QString("proj.dbc:%1").arg(0x0CFF1021)
                                          << "1 16 100 3 65296 33 id21:0:21:0 w16:29:16:0 text:45:8:1 b3:125:3:0";
    QTest::newRow("j1939 tx 50 ms") << QString("proj.dbc:%1").arg(0x18FEF121) << "1 8 50 6 65265 33 d32:0:32:0 flag:32:1:0 b11:33:11:0";
    QTest::newRow("j1939 rx 500 ms") << QString("proj.dbc:%1").arg(0x18FEF1FE) << "1 8 500 6 65265 254 e8:0:8:0";
    // Raw CAN: standard and extended identifiers, lengths from the elements.
    QTest::newRow("raw std signed") << QString("proj_rawcan.dbc:%1").arg(0x123)
                                    << "0 5 20 - - - speed:0:16:0 torque:16:16:1 state:32:4:0";
    // The parser splits any extended identifier the J1939 way, also one of the raw CAN file:
    // 0x18FF1234 gives priority 6, PGN 0xFF12 = 65298 and source 0x34 = 52. The last signal ends
    // at bit 40, so the length is 5.
    QTest::newRow("raw ext bit 29") << QString("proj_rawcan.dbc:%1").arg(0x18FF1234)
                                    << "1 5 0 6 65298 52 SIG_1:0:8:0 wide:8:32:0";
    // The format byte 0xAB is below 0xF0, so the byte after it is a destination and not part of
    // the PGN: 0xAB00 = 43776. Twelve and eight bits make 20, rounded up to 3 bytes.
    QTest::newRow("raw ext bit 31") << QString("proj_rawcan.dbc:%1").arg(0x0ABCDEF) << "1 3 100 0 43776 239 lo:0:12:0 hi:12:8:0";
    // Without elements there is nothing to derive a length from, and the writer falls back to 8
    // bytes.
    QTest::newRow("raw no elements") << QString("proj_rawcan.dbc:%1").arg(0x7FF) << "0 8 0 - - - ";
}

void TestRawCanDbcGenerator::bothFilesParsed()
{
    QFETCH(QString, frame);
    QFETCH(QString, expected);
    if (!mHaveCanmatrix)
        QSKIP("/usr/bin/python3 cannot import canmatrix");
    // Checked before the comparison, so that a frame missing from the file is reported with the
    // keys that were found and not as an empty value.
    QVERIFY2(mParsed.contains(frame), qPrintable(mParsed.keys().join(QLatin1Char(','))));
    // Both sides are trimmed because a frame without signals leaves a blank at the end of its
    // line.
    QCOMPARE(mParsed.value(frame).trimmed(), expected.trimmed());
}

void TestRawCanDbcGenerator::distinctFileNames_data()
{
    QTest::addColumn<int>("lineType");
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<QString>("rawName");

    // A line with raw CAN alone keeps the plain name. Types 6 and 7 share the line with another
    // protocol and get the suffix, which follows the line number when there is one.
    QTest::newRow("raw CAN line") << 4 << false << "proj.dbc";
    QTest::newRow("CANopen + CAN") << 6 << false << "proj_rawcan.dbc";
    QTest::newRow("J1939 + CAN") << 7 << false << "proj_rawcan.dbc";
    QTest::newRow("raw CAN, multi-line") << 4 << true << "proj_1.dbc";
    QTest::newRow("J1939 + CAN, multi-line") << 7 << true << "proj_1_rawcan.dbc";
}

void TestRawCanDbcGenerator::distinctFileNames()
{
    // The raw CAN file never takes the name of the J1939 file of the same
    // line, nor that of another line.
    QFETCH(int, lineType);
    QFETCH(bool, multiLine);
    QFETCH(QString, rawName);
    QTemporaryDir dir;
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(db.setGeneralSetting(QStringLiteral("line1type"), QString::number(lineType)));
    QVERIFY(docsfixture::fillRawCan(db, 1));
    if (lineType == 7)
        QVERIFY(docsfixture::fillJ1939(db, 1));

    RawCANDBCGenerator raw;
    QVERIFY(docsfixture::run(raw, db, dir.path(), 1, multiLine));
    QCOMPARE(QFileInfo(raw.outputFilePath()).fileName(), rawName);
    // The J1939 writer runs second on purpose: had both chosen the same name, it would have
    // overwritten the raw CAN file. The raw message name and the count of two files together rule
    // that out.
    if (lineType == 7) {
        DBCGenerator j1939;
        QVERIFY(docsfixture::run(j1939, db, dir.path(), 1, multiLine));
        QVERIFY(docsfixture::readText(raw.outputFilePath()).contains(QLatin1String("Motor_speed_rpm")));
        const QStringList files = QDir(dir.path()).entryList({ QStringLiteral("*.dbc") }, QDir::Files);
        QCOMPARE(files.size(), 2);
    }
}

void TestRawCanDbcGenerator::messageIds_data()
{
    QTest::addColumn<quint32>("stored");
    QTest::addColumn<quint32>("expected");
    // A DBC file marks an extended identifier with bit 31. A standard identifier has no flag and
    // passes unchanged.
    QTest::newRow("standard") << 0x123u << 0x123u;
    // The stored flag is removed and bit 31 set in its place: 0x38FF1234 becomes 0x98FF1234.
    QTest::newRow("bit 29 flag") << (0x20000000u | 0x18FF1234u) << (0x80000000u | 0x18FF1234u);
    QTest::newRow("bit 31 flag") << (0x80000000u | 0x0ABCDEFu) << (0x80000000u | 0x0ABCDEFu);
    // The flag decides, not the size of the number: identifier 1 would fit a standard frame but
    // stays extended.
    QTest::newRow("bit 30 flag") << (0x40000000u | 0x1u) << 0x80000001u;
}

void TestRawCanDbcGenerator::messageIds()
{
    QFETCH(quint32, stored);
    QFETCH(quint32, expected);
    QCOMPARE(RawCANDBCGenerator::dbcMessageId(stored), expected);
}

void TestRawCanDbcGenerator::textOfTheFile()
{
    // Names made identifiers, an empty name from the identifier, the quote
    // of a comment escaped, send types by cycle time.
    QVERIFY(mRawText.startsWith(QLatin1String("VERSION \"\"\n\nNS_ :\n\nBS_:\n\nBU_:\n\n")));
    QVERIFY(mRawText.contains(QLatin1String("BO_ 291 Motor_speed_rpm: 5 Vector__XXX\n")));
    // The number in the row includes bit 31, giving 2566853172, while the made-up name uses the
    // bare identifier in lower-case hexadecimal.
    QVERIFY(mRawText.contains(QStringLiteral("BO_ %1 MSG_18ff1234: 5 Vector__XXX\n").arg(0x80000000u | 0x18FF1234u)));
    // Start bit 16, length 16, little-endian (@1) and signed (-), the same signal the parser
    // reports as torque:16:16:1.
    QVERIFY(mRawText.contains(QLatin1String(" SG_ torque : 16|16@1- (1,0) [0|0] \"\" Vector__XXX\n")));
    QVERIFY(mRawText.contains(QLatin1String("BO_ 2047 Empty: 8 Vector__XXX\n\n")));
    // Only the quotes get a backslash; the line break stays as it is inside the quoted string.
    QVERIFY(mRawText.contains(QLatin1String("CM_ BO_ 291 \"Say \\\"hi\\\"\nnext line\";\n")));
    // A message with a cycle time has send type 0 and a row with the time. One without, such as
    // 2047, has send type 1 and no time row.
    QVERIFY(mRawText.contains(QLatin1String("BA_ \"GenMsgCycleTime\" BO_ 291 20;\nBA_ \"GenMsgSendType\" BO_ 291 0;\n")));
    QVERIFY(mRawText.contains(QLatin1String("BA_ \"GenMsgSendType\" BO_ 2047 1;\n")));
    QVERIFY(!mRawText.contains(QLatin1String("GenMsgCycleTime\" BO_ 2047")));
}

void TestRawCanDbcGenerator::uniqueNames()
{
    // Two messages and two signals of one name: the later ones are told
    // apart, so that comments and attributes find their object.
    QTemporaryDir dir;
    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("4")));
    // Both signal names turn into x_y, since blank and slash are each replaced by an underscore. A
    // bit size of 0 leaves the length to the data type, here 8 bits.
    QVERIFY(docsfixture::addCanId(db, 0, 0x100, ObjectDataBase::DirectionTransmit, 0, QStringLiteral("Motor 1"), QString(),
                                  { { "x y", 5, 0, 0 }, { "x/y", 5, 0, 8 } }));
    // The opposite direction does not matter for the name: all messages of the file share one set
    // of names.
    QVERIFY(docsfixture::addCanId(db, 0, 0x101, ObjectDataBase::DirectionReceive, 0, QStringLiteral("Motor/1"), QString(), {}));
    RawCANDBCGenerator raw;
    QVERIFY(docsfixture::run(raw, db, dir.path(), 0));
    const QString text = docsfixture::readText(raw.outputFilePath());
    QVERIFY(text.contains(QLatin1String("BO_ 256 Motor_1: 2 Vector__XXX\n SG_ x_y : 0|8@1+")));
    // A repeated signal name gets a counter, whereas a repeated message name gets its identifier
    // in hexadecimal, 0x101 giving Motor_1_101.
    QVERIFY(text.contains(QLatin1String(" SG_ x_y_2 : 8|8@1+")));
    QVERIFY(text.contains(QLatin1String("BO_ 257 Motor_1_101: 8 Vector__XXX")));
}

void TestRawCanDbcGenerator::signalForms_data()
{
    QTest::addColumn<bool>("j1939");
    QTest::addColumn<int>("dataType");
    QTest::addColumn<int>("bitSize");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // The signed types of every length, the floating-point types with their
    // value type, byte strings unsigned; the importers' fillers are gaps.
    for (const bool j1939 : { false, true }) {
        // Every case is run through both writers, which must agree on sign, length and value type.
        const QString kind = j1939 ? QStringLiteral("j1939 ") : QStringLiteral("raw ");
        QTest::newRow(qPrintable(kind + "integer24")) << j1939 << 16 << 0 << "s" << QStringList{ " SG_ s : 0|24@1-" }
                                                      << QStringList{};
        QTest::newRow(qPrintable(kind + "integer40")) << j1939 << 18 << 0 << "s" << QStringList{ " SG_ s : 0|40@1-" }
                                                      << QStringList{};
        QTest::newRow(qPrintable(kind + "unsigned")) << j1939 << 7 << 0 << "s" << QStringList{ " SG_ s : 0|32@1+" }
                                                     << QStringList{ "SIG_VALTYPE_ " };
        // A float is written as signed and needs a value type row on top, 1 for 32 bits and 2 for
        // 64 bits; without it a reader would take the bits for an integer.
        QTest::newRow(qPrintable(kind + "float")) << j1939 << 8 << 0 << "f"
                                                  << QStringList{ " SG_ f : 0|32@1-", "SIG_VALTYPE_ ", " f : 1;" }
                                                  << QStringList{};
        QTest::newRow(qPrintable(kind + "double")) << j1939 << 17 << 0 << "f"
                                                   << QStringList{ " SG_ f : 0|64@1-", " f : 2;" } << QStringList{};
        // Here the bit size is given, so it and not the data type sets the length of 17.
        QTest::newRow(qPrintable(kind + "byte string")) << j1939 << 10 << 17 << "b"
                                                        << QStringList{ " SG_ b : 0|17@1+" } << QStringList{};
        // The filler has no row of its own but still takes up its 8 bits, so the next signal
        // starts at bit 8.
        const QString filler = j1939 ? QStringLiteral("Dummy") : QStringLiteral("padding");
        QTest::newRow(qPrintable(kind + "filler")) << j1939 << 5 << 8 << filler
                                                   << QStringList{ " SG_ after : 8|8@1+" }
                                                   << QStringList{ " SG_ " + filler };
    }
}

namespace {

// One message with the signals, written by the J1939 or the raw CAN writer;
// the first signal a managed variable when `firstManaged` (as the
// importers' fillers are). The bytes of the file; empty on failure.
QByteArray writeOneMessage(bool j1939, const QString& comment, const QList<docsfixture::Element>& signalList,
                           bool firstManaged = false)
{
    // The folder is deleted when the function returns, which is why the content is handed back and
    // not the path.
    QTemporaryDir dir;
    ObjectDataBase db;
    const quint8 tx = ObjectDataBase::DirectionTransmit;
    if (!db.createNewDataBase()
        || !db.setGeneralSetting(QStringLiteral("line0type"), j1939 ? QStringLiteral("2") : QStringLiteral("4")))
        return QByteArray();
    QString path;
    if (j1939) {
        QList<docsfixture::Spn> spns;
        // The start position is not passed on: J1939 signals follow from their order and lengths,
        // while raw CAN elements carry their own start bit.
        for (const docsfixture::Element& element : signalList)
            spns.append({ element.name, element.dataType, element.bitSize });
        DBCGenerator generator;
        if (!docsfixture::addPgn(db, 0, 0xFF00, tx, 6, 0, QStringLiteral("P"), comment, spns)
            || !docsfixture::run(generator, db, dir.path(), 0))
            return QByteArray();
        path = dir.filePath(QStringLiteral("proj.dbc"));
    } else {
        RawCANDBCGenerator generator;
        if (!docsfixture::addCanId(db, 0, 0x100, tx, 0, QStringLiteral("M"), comment, signalList))
            return QByteArray();
        ObjectDataBase::DataElement first;
        if (firstManaged) {
            // Elements are numbered from 1. The stored one is read, changed in one field and
            // written back under the same number, so its name, type and position survive.
            if (!db.getDataElementData(0, 0x100, tx, 1, first))
                return QByteArray();
            first.implementation = 0;
            if (!db.addDataElement(0, 0x100, tx, 1, first))
                return QByteArray();
        }
        if (!docsfixture::run(generator, db, dir.path(), 0))
            return QByteArray();
        path = generator.outputFilePath();
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestRawCanDbcGenerator::signalForms()
{
    QFETCH(bool, j1939);
    QFETCH(int, dataType);
    QFETCH(int, bitSize);
    QFETCH(QString, name);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    // Has to outlive the call below, because the element list is given a pointer into its buffer.
    const QByteArray first = name.toUtf8();
    // Start bit of the second signal, directly behind the first: 17 for the byte string, 24 for
    // integer24, whose length comes from its type.
    const quint16 length = bitSize ? quint16(bitSize) : quint16(COHelper::getDataLengthBits(quint16(dataType)));
    const QString text = QString::fromUtf8(
        writeOneMessage(j1939, QString(),
                        { { first.constData(), quint16(dataType), quint16(bitSize), 0 }, { "after", 5, 0, length } },
                        name == QLatin1String("padding")));
    // An empty result means that writing failed. Without this check, the search for absent parts
    // would succeed on it.
    QVERIFY(!text.isEmpty());
    for (const QString& part : qAsConst(present))
        QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" missing in\n") + text));
    for (const QString& part : qAsConst(absent))
        QVERIFY2(!text.contains(part), qPrintable(part + QStringLiteral(" in\n") + text));
}

void TestRawCanDbcGenerator::signalComments()
{
    // The comment of a message and those of its signals, quotes escaped; a
    // signal without a comment has no row.
    QTemporaryDir dir;
    ObjectDataBase db;
    const quint8 tx = ObjectDataBase::DirectionTransmit;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("4")));
    QVERIFY(docsfixture::addCanId(db, 0, 0x100, tx, 0, QStringLiteral("M"), QStringLiteral("the message"),
                                  { { "s", 5, 0, 0 }, { "t", 5, 0, 8 }, { "u", 8, 0, 16 } }));
    // The second signal is left out, to show that it gets no row.
    for (const quint32 number : { 1u, 3u }) {
        ObjectDataBase::DataElement element;
        QVERIFY(db.getDataElementData(0, 0x100, tx, number, element));
        element.desc = number == 1 ? QStringLiteral("say \"hi\"") : QStringLiteral("a float");
        QVERIFY(db.addDataElement(0, 0x100, tx, number, element));
    }
    RawCANDBCGenerator generator;
    QVERIFY(docsfixture::run(generator, db, dir.path(), 0));
    const QString text = docsfixture::readText(generator.outputFilePath());
    // Compared as one block, because this also fixes the order: message comment, signal comments,
    // attributes, then value types.
    QVERIFY2(text.contains(QLatin1String("\n\nCM_ BO_ 256 \"the message\";\n"
                                         "CM_ SG_ 256 s \"say \\\"hi\\\"\";\n"
                                         "CM_ SG_ 256 u \"a float\";\n"
                                         "BA_ \"GenMsgSendType\" BO_ 256 1;\n"
                                         "SIG_VALTYPE_ 256 u : 1;\n")),
             qPrintable(text));
}

void TestRawCanDbcGenerator::fileEncoding_data()
{
    QTest::addColumn<bool>("j1939");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QByteArray>("bytes");
    // The dash and the euro sign have single bytes in Windows-1252 but none in Latin-1, so this
    // row tells the two encodings apart.
    QTest::newRow("raw, Windows-1252") << false << QStringLiteral("\u00d6l \u2013 5 \u20ac") << QByteArray("\xd6l \x96 5 \x80");
    // The less-or-equal sign is not in Windows-1252, and that one character switches the whole
    // file: the umlaut before it becomes two bytes as well.
    QTest::newRow("raw, UTF-8") << false << QStringLiteral("\u00d6l \u2264 5") << QByteArray("\xc3\x96l \xe2\x89\xa4 5");
    QTest::newRow("j1939, Windows-1252") << true << QStringLiteral("\u00d6l \u2013 5 \u20ac")
                                         << QByteArray("\xd6l \x96 5 \x80");
    QTest::newRow("j1939, UTF-8") << true << QStringLiteral("\u00d6l \u2264 5") << QByteArray("\xc3\x96l \xe2\x89\xa4 5");
}

// The files are Windows-1252 where every character fits, else UTF-8.
void TestRawCanDbcGenerator::fileEncoding()
{
    QFETCH(bool, j1939);
    QFETCH(QString, comment);
    QFETCH(QByteArray, bytes);
    const QByteArray written = writeOneMessage(j1939, comment, { { "s", 5, 0, 0 } });
    // The surrounding quotes make sure the comment has no further bytes before or after it.
    // Decoding must then give the same text back without being told the encoding.
    QVERIFY2(written.contains("\"" + bytes + "\""), written.constData());
    QVERIFY(DbcText::decode(written).contains(comment));
}

void TestRawCanDbcGenerator::unopenableFile()
{
    // A folder in place of the file: the generation fails with a message.
    QTemporaryDir dir;
    RawCANDBCGenerator raw;
    QString error;
    QVERIFY2(docsfixture::failsOnBlockedFile(raw, dir.path(), QStringLiteral("proj.dbc"), &error), qPrintable(error));
}

// The guiless main creates a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestRawCanDbcGenerator)
#include "tst_rawcandbcgenerator.moc"
