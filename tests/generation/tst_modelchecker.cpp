/*
 * Checks ModelChecker's text functions directly and its project and line checks on small databases
 * made in the test. Data rows feed texts to the value conversion and the COB-ID change and compare
 * the results. For the counting of reports, a subclass replaces two checks by scripted ones, so
 * the numbers do not depend on the real rules. The database tests call checkProject first;
 * isDynamicMapping takes no database of its own and is asked after that call.
 */
#include "modelchecker.h"
#include "objectdatabase.h"
#include "toolsettings.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

// A checker whose CANopen line check reports what the test asks for and
// whose project check finds nothing.
class ReportingChecker : public ModelChecker
{
public:
    // The reports are made in list order, and a text other than "error" and "warning" is handled
    // as a correction.
    QStringList script; // "error", "warning", "correction"
    // Keeps what the last line check saw, for counting() to read after the run.
    bool correctionAllowed = false;

protected:
    // With nothing to find here, counting() can expect checkProject to return 0 and to emit no
    // messages.
    void checkProjectSettings() override {}
    void checkCANopenLineContent(bool* corrected) override
    {
        correctionAllowed = autoCorrectionAllowed();
        // A correction is reported only while automatic correction is allowed. Otherwise the entry
        // makes no report and the caller's flag keeps its value. Errors and warnings are reported
        // either way.
        for (const QString& kind : script) {
            if (kind == "error")
                reportError(QStringLiteral("<strong>Error: </strong>line %1").arg(mLine));
            else if (kind == "warning")
                reportMessage(QStringLiteral("<strong>Warning: </strong>line %1").arg(mLine));
            else if (autoCorrectionAllowed())
                reportCorrection(QStringLiteral("<i>Corrected: Object 0x1800</i>: fixed"), corrected);
        }
    }
};

class tst_ModelChecker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void valueConversion_data();
    void valueConversion();
    void nodeIdExpressions_data();
    void nodeIdExpressions();
    void disableCobId_data();
    void disableCobId();
    void predefinedCobIds();
    void counting_data();
    void counting();
    void dynamicMapping_data();
    void dynamicMapping();
};

void tst_ModelChecker::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_ModelChecker::valueConversion_data()
{
    QTest::addColumn<int>("dataType");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("ok");
    // The node-ID is accepted in any mix of cases and on either side of the plus sign, but a
    // difference is refused.
    QTest::newRow("u32 node id") << 7 << "$NODEID+0x180" << true;
    QTest::newRow("u32 node id lower case") << 7 << "$nodeid+0x180" << true;
    QTest::newRow("u32 node id mixed case") << 7 << "0x180+$NodeId" << true;
    QTest::newRow("u32 node id lower case, no sum") << 7 << "$nodeid-1" << false;
    QTest::newRow("u32 hex") << 7 << "0x80000180" << true;
    // Numbers may have a C prefix, here a leading 0 for octal. An empty value passes as well,
    // while 0x1ffffffff needs 33 bits and is too big for the 32-bit type.
    QTest::newRow("u32 octal") << 7 << "017" << true;
    QTest::newRow("u8 text") << 5 << "abc" << false;
    QTest::newRow("bit field") << 103 << "3" << true;
    QTest::newRow("empty") << 4 << "" << true;
    QTest::newRow("i16 negative") << 3 << "-5" << true;
    QTest::newRow("i32 too big") << 4 << "0x1ffffffff" << false;
    QTest::newRow("i24 text") << 16 << "1.5" << false;
    QTest::newRow("real") << 8 << "1.5" << true;
    QTest::newRow("real text") << 8 << "x" << false;
    // For strings and for the types 0 and 106 the text does not have to be a number.
    QTest::newRow("visible string") << 9 << "anything" << true;
    QTest::newRow("type 0") << 0 << "x" << true;
    QTest::newRow("type 106") << 106 << "x" << true;
}

// A node-ID expression other than the node-ID plus a number is held only
// by the SRDO COB-IDs, which the SRDO code computes.
void tst_ModelChecker::nodeIdExpressions_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("subIndex");
    QTest::addColumn<bool>("ok");
    // Products of the node-ID pass at sub-indices 5 and 6 of the objects 0x1301 to 0x1340, SRDO 1
    // to 64 (0x1301 + 63 = 0x1340).
    QTest::newRow("SRDO 1 first COB-ID") << "0xff + 2 * $NODEID" << 0x1301 << 5 << true;
    QTest::newRow("SRDO 1 second COB-ID") << "0x100 + 2 * $NODEID" << 0x1301 << 6 << true;
    QTest::newRow("SRDO 64, factor first") << "$NODEID*2+0x17f" << 0x1340 << 5 << true;
    QTest::newRow("SRDO node-ID plus a number") << "$NODEID+0x101" << 0x1302 << 5 << true;
    QTest::newRow("SRDO lower case") << "0xff + 2 * $nodeid" << 0x1301 << 5 << true;
    // The same kind of product is refused at another sub-index, in the mapping object, one index
    // past the last SRDO, in a PDO and for a setting, which has index and sub-index 0.
    QTest::newRow("SRDO direction") << "2 * $NODEID" << 0x1301 << 1 << false;
    QTest::newRow("SRDO mapping") << "2 * $NODEID" << 0x1381 << 5 << false;
    QTest::newRow("beyond the SRDOs") << "2 * $NODEID" << 0x1341 << 5 << false;
    QTest::newRow("PDO COB-ID") << "0x180 + 2 * $NODEID" << 0x1800 << 1 << false;
    QTest::newRow("setting") << "2 * $NODEID" << 0 << 0 << false;
    // These stand where a product is allowed and fail by their form: the node-ID as both factors,
    // a minus sign, a number with a suffix, a missing factor and trailing code.
    QTest::newRow("node-ID squared") << "$NODEID*$NODEID" << 0x1301 << 5 << false;
    QTest::newRow("difference") << "0x100 - $NODEID" << 0x1301 << 5 << false;
    QTest::newRow("suffix") << "0xffu + 2 * $NODEID" << 0x1301 << 5 << false;
    QTest::newRow("empty term") << "0xff + * $NODEID" << 0x1301 << 5 << false;
    QTest::newRow("C text") << "0xff + 2 * $NODEID; x()" << 0x1301 << 5 << false;
}

void tst_ModelChecker::nodeIdExpressions()
{
    QFETCH(QString, value);
    QFETCH(int, index);
    QFETCH(int, subIndex);
    QFETCH(bool, ok);
    ModelChecker checker;
    // The rows are all checked as data type 7. Index and sub-index tell the checker where the
    // value is held; valueConversion() leaves them out.
    QCOMPARE(checker.checkValueConversion(7, value, quint16(index), quint8(subIndex)), ok);
}

void tst_ModelChecker::valueConversion()
{
    QFETCH(int, dataType);
    QFETCH(QString, value);
    QFETCH(bool, ok);
    ModelChecker checker;
    QCOMPARE(checker.checkValueConversion(static_cast<quint16>(dataType), value), ok);
}

void tst_ModelChecker::disableCobId_data()
{
    QTest::addColumn<QString>("cobId");
    QTest::addColumn<QString>("expected");
    // Switching off sets bit 31 of the hex number and leaves the text around it alone: 0x40000180
    // with 0x80000000 gives 0xc0000180, so bit 30 survives. A number with bit 31 set comes back as
    // it was, including the case of its digits.
    QTest::newRow("node id") << "$nodeid+0x180" << "$nodeid+0x80000180";
    QTest::newRow("node id rpdo") << "$nodeid+0x200" << "$nodeid+0x80000200";
    QTest::newRow("bit 30 set") << "$nodeid+0x40000180" << "$nodeid+0xc0000180";
    QTest::newRow("already off") << "$nodeid+0x80000180" << "$nodeid+0x80000180";
    QTest::newRow("plain hex") << "0x181" << "0x80000181";
    QTest::newRow("upper case prefix") << "$NODEID+0x180" << "$NODEID+0x80000180";
    // A decimal number is not changed, although 385 is 0x181, which as hex would be.
    QTest::newRow("decimal") << "385" << "385";
    QTest::newRow("text around") << "x 0x10 y" << "x 0x80000010 y";
    QTest::newRow("node id after the number") << "0x380+$NODEID" << "0x80000380+$NODEID";
    QTest::newRow("disabled, node id after") << "0xC0000380+$NODEID" << "0xC0000380+$NODEID";
    QTest::newRow("disabled, blanks around") << " 0x80000180 " << " 0x80000180 ";
}

void tst_ModelChecker::disableCobId()
{
    QFETCH(QString, cobId);
    QFETCH(QString, expected);
    ModelChecker checker;
    QCOMPARE(checker.disableCobId(cobId), expected);
}

void tst_ModelChecker::predefinedCobIds()
{
    ModelChecker checker;
    const auto& table = checker.predefinedCobIds();
    QCOMPARE(table.size(), 8);
    // Four receive and four transmit PDOs, in this order; the loop compares by position.
    const QList<quint16> indices { 0x1400, 0x1401, 0x1402, 0x1403, 0x1800, 0x1801, 0x1802, 0x1803 };
    for (int i = 0; i < table.size(); ++i) {
        QCOMPARE(table.at(i).index, indices.at(i));
        QCOMPARE(int(table.at(i).subIndex), 1);
        QCOMPARE(table.at(i).cobIds.size(), 5);
    }
    // The five spellings of one COB-ID: short, with eight digits, with bit 31, with bit 30 and
    // with both. The texts are compared for the first and the last entry, the others by their
    // number.
    QCOMPARE(table.first().cobIds, QStringList({ "$nodeid+0x200", "$nodeid+0x00000200", "$nodeid+0x80000200",
                                                  "$nodeid+0x40000200", "$nodeid+0xc0000200" }));
    QCOMPARE(table.last().cobIds, QStringList({ "$nodeid+0x480", "$nodeid+0x00000480", "$nodeid+0x80000480",
                                                 "$nodeid+0x40000480", "$nodeid+0xc0000480" }));
}

void tst_ModelChecker::counting_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<bool>("disableCorrection");
    QTest::addColumn<int>("errors");
    QTest::addColumn<bool>("corrected");
    QTest::addColumn<int>("messages");
    // Errors and messages are the numbers for one line check. Warnings and corrections are
    // messages but not errors, so three reports give 0 errors and 3 messages.
    QTest::newRow("only warnings and corrections") << QStringList { "warning", "correction", "warning" } << false << 0 << true << 3;
    QTest::newRow("two errors") << QStringList { "error", "warning", "error" } << false << 2 << false << 3;
    // The correction is not reported when switched off, which leaves the error as the one message
    // and the flag false.
    QTest::newRow("corrections switched off") << QStringList { "correction", "error" } << true << 1 << false << 1;
}

void tst_ModelChecker::counting()
{
    QFETCH(QStringList, script);
    QFETCH(bool, disableCorrection);
    QFETCH(int, errors);
    QFETCH(bool, corrected);
    QFETCH(int, messages);

    QSettings settings = ToolSettings::settings();
    settings.setValue("General/disableautocorrection", disableCorrection);
    // Written out before the checker exists, so that it finds the value when it reads the
    // settings.
    settings.sync();

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    ReportingChecker checker;
    checker.script = script;
    QSignalSpy spy(&checker, &ModelChecker::newError);
    // Both line checks share the flag; it starts false, so a true afterwards comes from a reported
    // correction.
    bool flag = false;
    QCOMPARE(checker.checkProject(&db, QString()), 0);
    QCOMPARE(checker.checkCANopenLine(0, &db, &flag), errors);
    // Each line check counts on its own.
    QCOMPARE(checker.checkCANopenLine(1, &db, &flag), errors);
    QCOMPARE(flag, corrected);
    // The spy sees the messages of both line checks, hence twice the number of one.
    QCOMPARE(spy.count(), 2 * messages);
    QCOMPARE(checker.correctionAllowed, !disableCorrection);
    // Removed so that the setting does not carry over to what runs next.
    settings.remove("General/disableautocorrection");
}

void tst_ModelChecker::dynamicMapping_data()
{
    QTest::addColumn<bool>("withSubZero");
    QTest::addColumn<QString>("access");
    QTest::addColumn<bool>("dynamic");
    // A mapping is dynamic when sub-index 0 exists with the access type "rw", spelled in lower
    // case.
    QTest::newRow("rw") << true << "rw" << true;
    QTest::newRow("ro") << true << "ro" << false;
    QTest::newRow("RW") << true << "RW" << false;
    QTest::newRow("no sub-index 0") << false << "rw" << false;
}

void tst_ModelChecker::dynamicMapping()
{
    QFETCH(bool, withSubZero);
    QFETCH(QString, access);
    QFETCH(bool, dynamic);

    ObjectDataBase db;
    QVERIFY(db.createNewDataBase());
    QVERIFY(db.addIndex(0, 0x1A00, ObjectDataBase::INDEX_DATA_T()));
    ObjectDataBase::SUBINDEX_DATA_T sub;
    sub.accesstype = access;
    // Without sub-index 0 the same data goes to sub-index 1, so the object still has a writable
    // entry, just not the one that decides.
    QVERIFY(db.addSubIndex(0, 0x1A00, withSubZero ? 0 : 1, sub));

    ModelChecker checker;
    checker.checkProject(&db, QString());
    QCOMPARE(checker.isDynamicMapping(0, 0x1A00), dynamic);
    // An object that is not in the database counts as not dynamic.
    QVERIFY(!checker.isDynamicMapping(0, 0x1A01));
}

QTEST_GUILESS_MAIN(tst_ModelChecker)
#include "tst_modelchecker.moc"
