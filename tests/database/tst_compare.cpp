// Comparison of objects, parameter groups and CAN-IDs of two project
// databases, and the reduced sub-object comparison.

#include "objectdatabase.h"
#include "subindexdiff.h"
#include "textformfixture.h"

#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTest>

#include <functional>
#include <memory>

using namespace textform;

namespace {

using Change = std::function<void(ObjectDataBase&)>;

// Each call builds a new database with the same content, so a test can hold two equal ones and
// change one of them. Null means that the content could not be built, which is why the callers
// check both pointers before using them.
std::unique_ptr<ObjectDataBase> fixture()
{
    auto db = std::make_unique<ObjectDataBase>();
    if (!buildFixture(*db))
        return nullptr;
    return db;
}

void changeSub(ObjectDataBase& db, quint16 index, quint8 sub, const std::function<void(Sub&)>& change)
{
    Sub data;
    db.getSubIndexData(0, index, sub, data);
    change(data);
    db.addSubIndex(0, index, sub, data);
}

// The same read, edit and write for the record of the object itself. No sub-object is written
// here, so a row can tell a change of the object from one of its parts.
void changeObject(ObjectDataBase& db, quint16 index, const std::function<void(Index&)>& change)
{
    Index data;
    db.getIndexData(0, index, data);
    change(data);
    db.addIndex(0, index, data);
}

} // namespace

// Test data columns need types that the meta-type system knows. The macro specializes a template
// of Qt and therefore has to stand outside the unnamed namespace, although Change is defined in
// it.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(ObjectDataBase::SUBINDEX_DATA_T)

class TstCompare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void compareObjects_data();
    void compareObjects();
    void missingObjects_data();
    void missingObjects();
    void comparePGN_data();
    void comparePGN();
    void compareCANID_data();
    void compareCANID();
    void subIndexEqualForDiff_data();
    void subIndexEqualForDiff();
};

void TstCompare::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // Turns off the debug level alone; warnings of these categories still reach the test log.
    QLoggingCategory::setFilterRules(QStringLiteral("ozl.database.*.debug=false"));
}

// Each row holds an edit for one of two equal databases and the verdicts expected from the full
// comparison and from the two reduced ones. Edits that no comparison counts give true and true,
// those that only the full one counts give false and true, and those that all count give false and
// false. No row has true and false: the reduced verdict is nowhere the stricter one.
void TstCompare::compareObjects_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("full");
    QTest::addColumn<bool>("reduced");

    QTest::newRow("unchanged") << Change([](ObjectDataBase&) {}) << true << true;
    QTest::newRow("object description") << Change([](ObjectDataBase& db) {
        // Appending makes the text differ whatever description the fixture holds.
        changeObject(db, 0x1a00, [](Index& i) { i.description += QLatin1Char('.'); });
    }) << false << true;
    QTest::newRow("object metadata") << Change([](ObjectDataBase& db) {
        changeObject(db, 0x1a00, [](Index& i) { i.metadata.insert(QStringLiteral("a"), QStringLiteral("9")); });
    }) << false << true;
    QTest::newRow("object name") << Change([](ObjectDataBase& db) {
        changeObject(db, 0x1a00, [](Index& i) { i.name = QStringLiteral("other"); });
    }) << false << false;
    QTest::newRow("sub-object description") << Change([](ObjectDataBase& db) {
        changeSub(db, 0x1a00, 0x0a, [](Sub& s) { s.description = QStringLiteral("d"); });
    }) << false << true;
    QTest::newRow("sub-object current value") << Change([](ObjectDataBase& db) {
        changeSub(db, 0x1a00, 0x0a, [](Sub& s) { s.currentvalue = QStringLiteral("1"); });
    }) << false << true;
    QTest::newRow("variable name blanks") << Change([](ObjectDataBase& db) {
        // The same name with blanks and a tab around it has to compare equal even in the full
        // comparison. The row relies on the fixture naming this variable gMotorSpeed.
        changeSub(db, 0x1a00, 0x0a, [](Sub& s) { s.varname = QStringLiteral("  gMotorSpeed \t"); });
    }) << true << true;
    QTest::newRow("default value") << Change([](ObjectDataBase& db) {
        changeSub(db, 0x1a00, 0x0a, [](Sub& s) { s.defaultvalue = QStringLiteral("1"); });
    }) << false << false;
    QTest::newRow("PDO mapping") << Change([](ObjectDataBase& db) {
        changeSub(db, 0x1a00, 0x0a, [](Sub& s) { s.pdomapping = PDOMapping(PDOMapping::Default); });
    }) << false << false;
    QTest::newRow("denotation takes no part") << Change([](ObjectDataBase& db) {
        changeSub(db, 0x1a00, 0x0a, [](Sub& s) { s.denotation = QStringLiteral("x"); });
    }) << true << true;
    // Sub-object 3 is added to b alone. Comparing in both orders catches a comparison that walks
    // the sub-objects of only one side.
    QTest::newRow("extra sub-object") << Change([](ObjectDataBase& db) { db.addSubIndex(0, 0x1a00, 3, Sub()); })
                                      << false << false;
}

void TstCompare::compareObjects()
{
    QFETCH(Change, change);
    QFETCH(bool, full);
    QFETCH(bool, reduced);

    auto a = fixture();
    auto b = fixture();
    QVERIFY(a && b);
    // Only b is edited and a stays the reference, so the verdicts below depend on this one edit.
    change(*b);
    QCOMPARE(a->compareIndex(b.get(), 0, 0, 0x1a00, 0x1a00), full);
    QCOMPARE(a->compareIndexReduced(b.get(), 0, 0, 0x1a00, 0x1a00), reduced);
    QCOMPARE(a->compareIndexReducedExpert(b.get(), 0, 0, 0x1a00, 0x1a00), reduced);
    // Symmetric, and another line or index of the same content compares equal.
    QCOMPARE(b->compareIndex(a.get(), 0, 0, 0x1a00, 0x1a00), full);
    // Both sides are the same database and only the line differs, 0 against 1, so the line number
    // must not enter the verdict.
    QVERIFY(a->compareIndex(a.get(), 0, 1, 0x1000, 0x1000));
}

// Object 0x3000 is at most in b. A default object without sub-objects counts as equal to a missing
// one, while a single sub-object, even a default one, makes the difference.
void TstCompare::missingObjects_data()
{
    QTest::addColumn<bool>("defaultObject");
    QTest::addColumn<bool>("withSub");
    QTest::addColumn<bool>("equal");

    QTest::newRow("missing on both sides") << false << false << true;
    QTest::newRow("default object without sub-objects") << true << false << true;
    QTest::newRow("default object with a sub-object") << true << true << false;
}

void TstCompare::missingObjects()
{
    QFETCH(bool, defaultObject);
    QFETCH(bool, withSub);
    QFETCH(bool, equal);

    ObjectDataBase a;
    ObjectDataBase b;
    // Empty databases instead of the fixture, so nothing but the objects added below can decide
    // the verdict.
    QVERIFY(a.createNewDataBase() && b.createNewDataBase());
    if (defaultObject)
        QVERIFY(b.addIndex(0, 0x3000, Index()));
    if (withSub)
        QVERIFY(b.addSubIndex(0, 0x3000, 0, Sub()));
    QCOMPARE(a.compareIndex(&b, 0, 0, 0x3000, 0x3000), equal);
    QCOMPARE(a.compareIndexReduced(&b, 0, 0, 0x3000, 0x3000), equal);
    QCOMPARE(a.compareIndexReducedExpert(&b, 0, 0, 0x3000, 0x3000), equal);
    // A null database acts like one without objects. Since a lacks 0x3000 in each row it compares
    // equal, while b gets the same verdict as against the empty a.
    QCOMPARE(a.compareIndex(nullptr, 0, 0, 0x3000, 0x3000), true);
    QCOMPARE(b.compareIndex(nullptr, 0, 0, 0x3000, 0x3000), equal);
    Index other;
    other.name = QStringLiteral("named");
    QVERIFY(a.addIndex(0, 0x3001, other));
    // Here a name other than the default is enough: the object has no sub-objects, yet it differs
    // from the missing one in b.
    QVERIFY(!a.compareIndex(&b, 0, 0, 0x3001, 0x3001));
}

void TstCompare::comparePGN_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("equal");

    // The edits run later, in comparePGN, when this function has returned. They therefore capture
    // rx by value.
    const quint8 rx = ObjectDataBase::DirectionReceive;
    QTest::newRow("unchanged") << Change([](ObjectDataBase&) {}) << true;
    QTest::newRow("slot_df only") << Change([rx](ObjectDataBase& db) {
        ObjectDataBase::SPN s;
        db.getSPNData(1, 61444, rx, 190, s);
        s.slot_df = 9;
        db.addSPN(1, 61444, rx, 190, s);
    }) << true;
    QTest::newRow("bit position") << Change([rx](ObjectDataBase& db) {
        ObjectDataBase::SPN s;
        db.getSPNData(1, 61444, rx, 190, s);
        s.bitposition = 40;
        db.addSPN(1, 61444, rx, 190, s);
    }) << false;
    QTest::newRow("positions swapped") << Change([rx](ObjectDataBase& db) {
        ObjectDataBase::SPN a;
        ObjectDataBase::SPN b;
        db.getSPNData(1, 61444, rx, 190, a);
        db.getSPNData(1, 61444, rx, 899, b);
        // After the swap the group still has the same SPNs with the same other fields, so only
        // their order can give the difference. Both records are read before either is written.
        std::swap(a.pos, b.pos);
        db.addSPN(1, 61444, rx, 190, a);
        db.addSPN(1, 61444, rx, 899, b);
    }) << false;
    QTest::newRow("group description") << Change([rx](ObjectDataBase& db) {
        ObjectDataBase::PGN p;
        db.getPGNData(1, 61444, rx, p);
        p.desc = QStringLiteral("changed");
        db.addPGN(1, 61444, p);
    }) << false;
    QTest::newRow("other direction changed") << Change([](ObjectDataBase& db) {
        ObjectDataBase::PGN p;
        db.getPGNData(1, 61444, ObjectDataBase::DirectionTransmit, p);
        p.priority = 7;
        // addPGN gets no direction argument, so the record read for the transmit side has to carry
        // it. The comparison is asked for the receive side and must not see this edit.
        db.addPGN(1, 61444, p);
    }) << true;
    QTest::newRow("group missing") << Change([rx](ObjectDataBase& db) { db.deletePGN(1, 61444, rx); }) << false;
}

void TstCompare::comparePGN()
{
    QFETCH(Change, change);
    QFETCH(bool, equal);

    auto a = fixture();
    auto b = fixture();
    QVERIFY(a && b);
    change(*b);
    QCOMPARE(a->comparePGN(b.get(), 1, 1, 61444, 61444, ObjectDataBase::DirectionReceive), equal);
    QCOMPARE(b->comparePGN(a.get(), 1, 1, 61444, 61444, ObjectDataBase::DirectionReceive), equal);
    QVERIFY(!a->comparePGN(a.get(), 1, 1, 61444, 65262, ObjectDataBase::DirectionTransmit));
    // With no other database and a group number that a is not expected to hold, the group is
    // missing on both sides, which counts as equal.
    QVERIFY(a->comparePGN(nullptr, 1, 1, 1, 1, ObjectDataBase::DirectionTransmit));
}

void TstCompare::compareCANID_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("equal");

    const quint8 tx = ObjectDataBase::DirectionTransmit;
    QTest::newRow("unchanged") << Change([](ObjectDataBase&) {}) << true;
    QTest::newRow("bitpos") << Change([tx](ObjectDataBase& db) {
        ObjectDataBase::DataElement e;
        db.getDataElementData(2, 0x181, tx, 2, e);
        e.bitpos = 12;
        db.addDataElement(2, 0x181, tx, 2, e);
    }) << false;
    QTest::newRow("identifier name") << Change([tx](ObjectDataBase& db) {
        ObjectDataBase::CANID c;
        db.getCANIDData(2, 0x181, tx, c);
        c.name = QStringLiteral("renamed");
        db.addCANID(2, 0x181, c);
    }) << false;
    // Leaves b with one element fewer. The test compares in both orders, so the longer list stands
    // once on the left and once on the right.
    QTest::newRow("element removed") << Change([tx](ObjectDataBase& db) { db.deleteDataElement(2, 0x181, tx, 2); })
                                     << false;
    // Removes the receive side of the identifier completely; the comparison is asked for the
    // transmit side and must still find both equal.
    QTest::newRow("other direction") << Change([](ObjectDataBase& db) {
        db.deleteCANID(2, 0x181, ObjectDataBase::DirectionReceive);
    }) << true;
}

void TstCompare::compareCANID()
{
    QFETCH(Change, change);
    QFETCH(bool, equal);

    auto a = fixture();
    auto b = fixture();
    QVERIFY(a && b);
    change(*b);
    const quint8 tx = ObjectDataBase::DirectionTransmit;
    QCOMPARE(ObjectDataBase::compareCANID(a.get(), b.get(), 2, 2, 0x181, 0x181, tx), equal);
    QCOMPARE(ObjectDataBase::compareCANID(b.get(), a.get(), 2, 2, 0x181, 0x181, tx), equal);
    // The function is static and takes both databases as arguments, so either may be null. Two
    // nulls are equal, one null against an existing identifier is not.
    QVERIFY(ObjectDataBase::compareCANID(nullptr, nullptr, 2, 2, 0x181, 0x181, tx));
    QVERIFY(!ObjectDataBase::compareCANID(a.get(), nullptr, 2, 2, 0x181, 0x181, tx));
}

// Apart from the row with blanks around the variable name, the rows from name to writedefaulttoeds
// change a field that has to count. The rows after them change fields that the comparison passes
// over. A row changes one field, or the pair of refusal flags, so a failure names its cause.
void TstCompare::subIndexEqualForDiff_data()
{
    QTest::addColumn<Sub>("other");
    QTest::addColumn<bool>("equal");

    // Starts each row from a new richSub(), so edits do not add up. A row that expects false needs
    // a value other than the one in richSub(): if its size became 1, for example, the size row
    // would compare equal and fail.
    auto row = [](const char* name, const std::function<void(Sub&)>& change, bool equal) {
        Sub s = richSub();
        change(s);
        QTest::newRow(name) << s << equal;
    };
    row("same", [](Sub&) {}, true);
    row("name", [](Sub& s) { s.name += QLatin1Char('x'); }, false);
    row("datatype", [](Sub& s) { s.datatype = 5; }, false);
    row("accesstype", [](Sub& s) { s.accesstype = QStringLiteral("ro"); }, false);
    row("pdomapping", [](Sub& s) { s.pdomapping = PDOMapping(PDOMapping::RPDO); }, false);
    row("lowlimit", [](Sub& s) { s.lowlimit = QStringLiteral("0"); }, false);
    row("uplimit", [](Sub& s) { s.uplimit = QStringLiteral("0"); }, false);
    row("size", [](Sub& s) { s.size = 1; }, false);
    row("defaultineds", [](Sub& s) { s.defaultineds = true; }, false);
    row("limitineds", [](Sub& s) { s.limitineds = false; }, false);
    row("implementation", [](Sub& s) { s.implementation = 0; }, false);
    row("varname", [](Sub& s) { s.varname = QStringLiteral("other"); }, false);
    row("varname blanks", [](Sub& s) { s.varname = QStringLiteral(" gMotorSpeed  "); }, true);
    row("nvstorage", [](Sub& s) { s.nvstorage = false; }, false);
    row("defaultvalue", [](Sub& s) { s.defaultvalue = QStringLiteral("x"); }, false);
    row("writedefaulttoeds", [](Sub& s) { s.writedefaulttoeds = 1; }, false);
    row("description", [](Sub& s) { s.description.clear(); }, true);
    row("currentvalue", [](Sub& s) { s.currentvalue.clear(); }, true);
    row("category", [](Sub& s) { s.category = CANopen::Optional; }, true);
    row("refusal flags", [](Sub& s) { s.refuseread = s.refusewrite = false; }, true);
    row("allowedaccesstypes", [](Sub& s) { s.allowedaccesstypes.clear(); }, true);
    row("metadata", [](Sub& s) { s.metadata.clear(); }, true);
    row("changedbyuser", [](Sub& s) { s.changedbyuser = false; }, true);
}

void TstCompare::subIndexEqualForDiff()
{
    QFETCH(Sub, other);
    QFETCH(bool, equal);
    // The leading colons pick the free function. Without them the name would find this test
    // method, which takes no arguments.
    QCOMPARE(::subIndexEqualForDiff(richSub(), other), equal);
    QCOMPARE(::subIndexEqualForDiff(other, richSub()), equal);
}

QTEST_GUILESS_MAIN(TstCompare)
#include "tst_compare.moc"
