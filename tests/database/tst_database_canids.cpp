// Raw CAN identifiers and data elements of a project database: records,
// writers and readers, change notices, copies and bit positions.

#include "objectdatabase.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using CANID = ObjectDataBase::CANID;
using DataElement = ObjectDataBase::DataElement;
using ChangeSet = ObjectDataBase::ChangeSet;

// Both records are used as test data columns, which takes types known to the meta-type system.
Q_DECLARE_METATYPE(ObjectDataBase::CANID)
Q_DECLARE_METATYPE(ObjectDataBase::DataElement)

namespace {

constexpr quint8 TX = ObjectDataBase::DirectionTransmit;
constexpr quint8 RX = ObjectDataBase::DirectionReceive;
// Bit 29 is the first one above the 29 bits of an extended CAN identifier, so it can be joined
// with such an identifier without changing it: with 0x1FFFFFFF it gives 0x3FFFFFFF.
constexpr quint32 Extended = 0x20000000u;

// Gives each test a database of its own. Null means that it could not be created, so callers check
// the pointer first.
std::unique_ptr<ObjectDataBase> newDatabase()
{
    auto db = std::make_unique<ObjectDataBase>();
    if (!db->createNewDataBase())
        return nullptr;
    return db;
}

// Runs a statement past the writers, for states they are not meant to produce, such as a dropped
// table. A failure is logged with the statement, since the caller sees no more than false.
bool exec(ObjectDataBase& db, const QString& statement)
{
    QSqlQuery query = db.newQuery();
    if (!query.exec(statement)) {
        qWarning() << statement << query.lastError().text();
        return false;
    }
    return true;
}

// Gives the first column of the first row. A failed statement and an empty result both end as an
// invalid QVariant, which converts to the number 0.
QVariant scalar(ObjectDataBase& db, const QString& statement)
{
    QSqlQuery query = db.newQuery();
    if (!query.exec(statement) || !query.next())
        return QVariant();
    return query.value(0);
}

// The values are ones that a careless conversion would damage: a quote, a %1 that QString::arg
// would replace, a line break, 65535 as the largest 16-bit number and a count of 300 that does not
// fit into 8 bits.
CANID fullCANID()
{
    CANID c;
    c.id = 1;  // never read by the writer
    c.name = QStringLiteral("Status 'A' %1");
    c.desc = QStringLiteral("line\nbreak");
    c.cycletime_ms = 65535;
    c.inhibittime_ms = 20;
    c.mappingcount = 300;
    c.direction = TX;
    return c;
}

DataElement fullElement(quint32 number)
{
    DataElement e;
    // One above the number, so a mix-up of the two fields would show. Tests that only have the
    // element get its number back as pos - 1.
    e.pos = quint8(number + 1);
    e.name = QStringLiteral("Signal %1 'x'").arg(number);
    e.desc = QStringLiteral("desc %1").arg(number);
    // No arg() is applied here, so the %1 stays in the text as data and has to come back
    // unchanged.
    e.defaultvalue = QStringLiteral("0x10'%1");
    e.datatype = 7;
    e.implementation = 0;
    e.varname = QStringLiteral("s_%1'").arg(number);
    e.bitsize = 12;
    e.bitpos = 33;
    return e;
}

// Builds the record a reader is expected to give: the written one, with identifier, direction and
// number taken from the key under which it was stored, whatever the caller had put into these
// fields.
DataElement keyed(DataElement e, quint32 canId, quint8 direction, quint32 number)
{
    e.canid = canId;
    e.direction = direction;
    e.number = number;
    return e;
}

// The change set is the first argument of the signal. The index has to be below the number of
// signals caught, so callers check the count first.
ChangeSet notice(const QSignalSpy& spy, int i)
{
    return spy.at(i).at(0).value<ChangeSet>();
}

} // namespace

class TstDatabaseCanIds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void recordDefaults();
    void canIdRoundTrip_data();
    void canIdRoundTrip();
    void dataElementRoundTrip_data();
    void dataElementRoundTrip();
    void updateKeepsPlaceAndBitSize();
    void saveAndReopenKeepsEveryField();
    void bothDirectionsAndMissingRows();
    void blockedWritersRefuse_data();
    void blockedWritersRefuse();
    void notices_data();
    void notices();
    void failedDataElementWriteStillNotifies();
    void positions_data();
    void positions();
    void copyCANID_data();
    void copyCANID();
    void copyCANIDFailureKeepsTarget();
};

void TstDatabaseCanIds::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("ozl.database.dataelements.debug=false"));
    QCoreApplication::setApplicationName(QStringLiteral("CAN Varnafold"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3.2"));
}

void TstDatabaseCanIds::recordDefaults()
{
    const CANID c;
    QCOMPARE(c.id, 0u);
    QCOMPARE(c.direction, quint8(0));
    QVERIFY(c.name.isEmpty() && c.desc.isEmpty());
    const DataElement e;
    QCOMPARE(e.defaultvalue, QStringLiteral("0"));
    QCOMPARE(e.implementation, quint8(2));
    QCOMPARE(e.direction, quint8(0));
    QCOMPARE(e.bitpos, quint16(0));
}

void TstDatabaseCanIds::canIdRoundTrip_data()
{
    QTest::addColumn<quint32>("id");
    QTest::addColumn<CANID>("record");
    CANID plain;
    // The default direction 0 stands for both directions when identifiers are listed, so a record
    // that is to be stored needs a real one.
    plain.direction = RX;
    QTest::newRow("standard, defaults") << quint32(0x7FF) << plain;
    QTest::newRow("extended, every field set") << (Extended | 0x1FFFFFFFu) << fullCANID();
}

void TstDatabaseCanIds::canIdRoundTrip()
{
    QFETCH(quint32, id);
    QFETCH(CANID, record);
    auto db = newDatabase();
    QVERIFY(db);
    QVERIFY(db->addCANID(0, id, record));
    QVERIFY(db->existsCANID(0, id, record.direction));
    QCOMPARE(scalar(*db, QStringLiteral("select id from CANIDs0")).toLongLong(), qint64(id));
    QCOMPARE(db->getCANIDs(0, record.direction), QList<quint32>{id});
    CANID read;
    QVERIFY(db->getCANIDData(0, id, record.direction, read));
    CANID expected = record;
    // The record from fullCANID carries the id 1, but the identifier passed as an argument is the
    // key, and that is what the reader has to return.
    expected.id = id;
    QCOMPARE(read, expected);
    QCOMPARE(db->getCANIDName(0, id, record.direction), record.name);

    expected.cycletime_ms = 5;
    expected.name = QStringLiteral("renamed");
    // The same identifier and direction again must update the existing row; an insert would make
    // the count below 2.
    QVERIFY(db->addCANID(0, id, expected));
    QVERIFY(db->getCANIDData(0, id, record.direction, read));
    QCOMPARE(read, expected);
    QCOMPARE(scalar(*db, QStringLiteral("select count(*) from CANIDs0")).toInt(), 1);
}

void TstDatabaseCanIds::dataElementRoundTrip_data()
{
    QTest::addColumn<DataElement>("record");
    QTest::newRow("defaults") << DataElement();
    QTest::newRow("every field set") << fullElement(4);
    DataElement hostile = fullElement(1);
    // The text has a quote, a closing bracket and a second statement in it. It must be stored and
    // read as plain text, and element 5 must still be there afterwards.
    hostile.varname = QStringLiteral("x'); delete from DataElements0; --");
    QTest::newRow("hostile variable name") << hostile;
}

void TstDatabaseCanIds::dataElementRoundTrip()
{
    QFETCH(DataElement, record);
    auto db = newDatabase();
    QVERIFY(db);
    QVERIFY(db->addDataElement(0, 0x100, TX, 4, record));
    QVERIFY(db->addDataElement(0, 0x100, TX, 5, DataElement()));
    DataElement read;
    QVERIFY(db->getDataElementData(0, 0x100, TX, 4, read));
    QCOMPARE(read, keyed(record, 0x100, TX, 4));
    QString name;
    QVERIFY(db->getDataElementName(0, 0x100, TX, 4, name));
    QCOMPARE(name, record.name);
    QCOMPARE(db->getDataElements(0, 0x100, TX), (QList<quint32>{4, 5}));
    QVERIFY(db->getDataElements(0, 0x100, RX).isEmpty());

    QVERIFY(db->deleteDataElement(0, 0x100, TX, 4));
    QVERIFY(!db->getDataElementData(0, 0x100, TX, 4, read));
    // A reader that finds no row returns false and leaves the caller's record alone, so read still
    // holds the element from before the deletion. The name below is kept in the same way.
    QCOMPARE(read, keyed(record, 0x100, TX, 4));
    name = QStringLiteral("kept");
    QVERIFY(!db->getDataElementName(0, 0x100, TX, 4, name));
    QCOMPARE(name, QStringLiteral("kept"));
}

// A second write under the same key updates the element but keeps its pos and bitsize.
// fullElement(2) stores pos 3 and bitsize 12; the update asks for 40 and 3, and the reader still
// gives 3 and 12 while the other fields follow the update.
void TstDatabaseCanIds::updateKeepsPlaceAndBitSize()
{
    auto db = newDatabase();
    QVERIFY(db);
    const DataElement first = fullElement(2);
    QVERIFY(db->addDataElement(0, 0x100, RX, 2, first));
    DataElement changed = fullElement(9);
    changed.pos = 40;
    changed.bitsize = 3;
    changed.datatype = 5;
    changed.implementation = 2;
    QVERIFY(db->addDataElement(0, 0x100, RX, 2, changed));
    DataElement read;
    QVERIFY(db->getDataElementData(0, 0x100, RX, 2, read));
    DataElement expected = keyed(changed, 0x100, RX, 2);
    expected.pos = first.pos;
    expected.bitsize = first.bitsize;
    QCOMPARE(read, expected);
}

void TstDatabaseCanIds::saveAndReopenKeepsEveryField()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("raw.pxap"));
    const quint32 id = Extended | 0x18FF0001u;
    const CANID canId = fullCANID();
    const QList<DataElement> elements = {fullElement(0), fullElement(1)};
    {
        // This database lives only inside the inner block. It is gone before the file is opened
        // again, so the values checked below come from the file.
        auto db = newDatabase();
        QVERIFY(db);
        QVERIFY(db->addCANID(0, id, canId));
        // fullElement sets pos to number + 1, so pos - 1 gives the numbers 0 and 1 back as keys.
        for (const DataElement& e : elements)
            QVERIFY(db->addDataElement(0, id, TX, e.pos - 1u, e));
        QVERIFY(db->saveDatabase(path));
    }
    ObjectDataBase reopened;
    QVERIFY(reopened.openDataBase(path, true));
    CANID read;
    QVERIFY(reopened.getCANIDData(0, id, TX, read));
    CANID expected = canId;
    expected.id = id;
    QCOMPARE(read, expected);
    for (const DataElement& e : elements) {
        DataElement element;
        QVERIFY(reopened.getDataElementData(0, id, TX, e.pos - 1u, element));
        QCOMPARE(element, keyed(e, id, TX, e.pos - 1u));
    }
}

void TstDatabaseCanIds::bothDirectionsAndMissingRows()
{
    auto db = newDatabase();
    QVERIFY(db);
    CANID c;
    c.direction = TX;
    QVERIFY(db->addCANID(0, 0x200, c));
    c.direction = RX;
    QVERIFY(db->addCANID(0, 0x200, c));
    QVERIFY(db->addCANID(0, 0x100, c));
    // Direction 0 asks for both directions. 0x200 is listed twice, once for each, and the list is
    // in ascending order although 0x100 was added last.
    QCOMPARE(db->getCANIDs(0, 0), (QList<quint32>{0x100, 0x200, 0x200}));
    QCOMPARE(db->getCANIDs(0, TX), QList<quint32>{0x200});
    QCOMPARE(db->getCANIDName(0, 0x300, TX), QStringLiteral("-"));
    QCOMPARE(db->getCANIDName(8, 0x300, TX), QStringLiteral("--"));
    QVERIFY(db->getCANIDs(8, 0).isEmpty());

    QVERIFY(db->addDataElement(0, 0x200, TX, 0, DataElement()));
    QVERIFY(db->addDataElement(0, 0x200, RX, 0, DataElement()));
    // Deleting an identifier takes the data elements of the same direction with it. The receive
    // side has the same number and must keep both its row and its element.
    QVERIFY(db->deleteCANID(0, 0x200, TX));
    QVERIFY(!db->existsCANID(0, 0x200, TX));
    QVERIFY(db->existsCANID(0, 0x200, RX));
    QVERIFY(db->getDataElements(0, 0x200, TX).isEmpty());
    QCOMPARE(db->getDataElements(0, 0x200, RX), QList<quint32>{0});
}

void TstDatabaseCanIds::blockedWritersRefuse_data()
{
    // The number selects the writer in the switch of the test, so rows and cases have to be
    // changed together.
    QTest::addColumn<int>("op");
    QTest::newRow("addCANID") << 0;
    QTest::newRow("addDataElement") << 1;
    QTest::newRow("deleteCANID") << 2;
    QTest::newRow("deleteDataElement") << 3;
    QTest::newRow("copyCANID") << 4;
}

void TstDatabaseCanIds::blockedWritersRefuse()
{
    QFETCH(int, op);
    auto db = newDatabase();
    auto source = newDatabase();
    QVERIFY(db && source);
    CANID c;
    c.direction = TX;
    QVERIFY(db->addCANID(0, 5, c));
    QVERIFY(db->addDataElement(0, 5, TX, 0, DataElement()));
    QVERIFY(source->addCANID(0, 6, c));
    // Counts the interned texts before the block. The element written below has a name not used
    // before, so a writer that stored the text first and checked the block later would raise this
    // count.
    const int strings = scalar(*db, QStringLiteral("select count(*) from Strings")).toInt();

    db->setBlocked(true);
    QSignalSpy spy(db.get(), &ObjectDataBase::updateNotify);
    DataElement named;
    named.name = QStringLiteral("never interned");
    // Starts as true, so a number without a case in the switch fails the test instead of passing
    // unnoticed.
    bool result = true;
    switch (op) {
    case 0: result = db->addCANID(0, 7, c); break;
    case 1: result = db->addDataElement(0, 5, TX, 1, named); break;
    case 2: result = db->deleteCANID(0, 5, TX); break;
    case 3: result = db->deleteDataElement(0, 5, TX, 0); break;
    case 4: result = db->copyCANID(source.get(), 0, 0, 6, TX, TX, 255); break;
    }
    db->setBlocked(false);
    QVERIFY(!result);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(db->getCANIDs(0, TX), QList<quint32>{5});
    QCOMPARE(db->getDataElements(0, 5, TX), QList<quint32>{0});
    QCOMPARE(scalar(*db, QStringLiteral("select count(*) from Strings")).toInt(), strings);
}

void TstDatabaseCanIds::notices_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("type");
    QTest::addColumn<quint32>("dataElement");
    QTest::addColumn<quint8>("direction");
    QTest::newRow("addCANID") << 0 << int(ObjectDataBase::CANIDChanged) << quint32(0) << RX;
    QTest::newRow("addDataElement: direction stays 0") << 1 << int(ObjectDataBase::DataElementChanged) << quint32(3)
                                                       << quint8(0);
    QTest::newRow("deleteCANID") << 2 << int(ObjectDataBase::CANIDRemoved) << quint32(0) << RX;
    // Removing a data element is announced with the type SPNRemoved. A receiver can tell it from a
    // removed SPN by the CAN identifier and data element it carries, with PGN and SPN left at
    // their defaults.
    QTest::newRow("deleteDataElement: kind 20 without pgn and spn")
        << 3 << int(ObjectDataBase::SPNRemoved) << quint32(3) << RX;
}

void TstDatabaseCanIds::notices()
{
    QFETCH(int, op);
    QFETCH(int, type);
    QFETCH(quint32, dataElement);
    QFETCH(quint8, direction);
    auto db = newDatabase();
    QVERIFY(db);
    QVERIFY(db->addNode(4, ObjectDataBase::NODE_DATA_T()));
    CANID c;
    c.direction = RX;
    QVERIFY(db->addCANID(4, 0x123, c));
    QVERIFY(db->addDataElement(4, 0x123, RX, 3, DataElement()));

    // The spy is created after the setup, so it counts just the notices of the one call under
    // test.
    QSignalSpy spy(db.get(), &ObjectDataBase::updateNotify);
    bool ok = false;
    switch (op) {
    // The record equals the one already stored: a write that changes no value still has to give
    // its notice.
    case 0: ok = db->addCANID(4, 0x123, c); break;
    case 1: ok = db->addDataElement(4, 0x123, RX, 3, DataElement()); break;
    case 2: ok = db->deleteCANID(4, 0x123, RX); break;
    case 3: ok = db->deleteDataElement(4, 0x123, RX, 3); break;
    }
    QVERIFY(ok);
    QCOMPARE(spy.count(), 1);
    ChangeSet expected;
    expected.type = ObjectDataBase::ChangeType(type);
    expected.line = 4;
    expected.canId = 0x123;
    expected.dataElement = dataElement;
    expected.direction = direction;
    // Compares the whole change set, so a field that is filled without being expected fails as
    // well.
    QVERIFY(notice(spy, 0) == expected);
}

// The two writers differ on failure. addDataElement sends its notice even when nothing could be
// written, while a failing addCANID stays silent, so the count remains 1 after both calls.
// Receivers cannot take a DataElementChanged as proof of a stored row.
void TstDatabaseCanIds::failedDataElementWriteStillNotifies()
{
    auto db = newDatabase();
    QVERIFY(db);
    QSignalSpy spy(db.get(), &ObjectDataBase::updateNotify);
    DataElement e;
    e.direction = TX;
    QVERIFY(!db->addDataElement(9, 0x100, TX, 1, e));  // line 9 has no tables
    QCOMPARE(spy.count(), 1);
    QCOMPARE(notice(spy, 0).type, ObjectDataBase::DataElementChanged);
    QCOMPARE(notice(spy, 0).direction, quint8(0));
    QVERIFY(!db->addCANID(9, 0x100, CANID()));
    QCOMPARE(spy.count(), 1);
}

void TstDatabaseCanIds::positions_data()
{
    QTest::addColumn<QList<int>>("types");      // datatype of data elements 0, 1, 2 ...
    QTest::addColumn<QList<int>>("stored");     // stored bit positions
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("one data element") << QList<int>{5} << QList<int>{7} << QList<int>{7};
    // Each position is the one before plus the size of that element: 0, then 0 + 8 = 8, then 8 +
    // 16 = 24. The stored zeros are replaced.
    QTest::newRow("U8 U16 U8") << QList<int>{5, 6, 5} << QList<int>{0, 0, 0} << QList<int>{0, 8, 24};
    QTest::newRow("U16 U8 U32") << QList<int>{6, 5, 7} << QList<int>{0, 0, 0} << QList<int>{0, 16, 24};
    // Element 1 already has a position other than 0, so nothing is placed anew: element 2 keeps
    // its stored 0 and does not move to 24.
    QTest::newRow("element 1 placed already") << QList<int>{5, 6, 5} << QList<int>{0, 8, 0} << QList<int>{0, 8, 0};
}

void TstDatabaseCanIds::positions()
{
    QFETCH(QList<int>, types);
    QFETCH(QList<int>, stored);
    QFETCH(QList<int>, expected);
    auto db = newDatabase();
    QVERIFY(db);
    for (int i = 0; i < types.size(); ++i) {
        DataElement e;
        e.datatype = quint16(types.at(i));
        e.bitpos = quint16(stored.at(i));
        QVERIFY(db->addDataElement(0, 0x100, TX, quint32(i), e));
    }
    // The direction comes before the identifier here, unlike in the other calls. Both are plain
    // integers, so the compiler would not reject a swap.
    db->updateDataElementPositions(0, TX, 0x100);
    QList<int> positions;
    for (int i = 0; i < types.size(); ++i) {
        DataElement e;
        QVERIFY(db->getDataElementData(0, 0x100, TX, quint32(i), e));
        positions << e.bitpos;
    }
    QCOMPARE(positions, expected);
}

// Mode 0 gives the copied elements implementation 0, mode 2 gives 2, and 255 keeps what the source
// has. The source uses 3, so neither 0 nor 2 can have come from there.
void TstDatabaseCanIds::copyCANID_data()
{
    QTest::addColumn<quint8>("mode");
    QTest::addColumn<int>("implementation");
    QTest::newRow("managed variables") << quint8(0) << 0;
    QTest::newRow("application variables") << quint8(2) << 2;
    QTest::newRow("as in source") << quint8(255) << 3;
}

void TstDatabaseCanIds::copyCANID()
{
    QFETCH(quint8, mode);
    QFETCH(int, implementation);
    auto source = newDatabase();
    auto target = newDatabase();
    QVERIFY(source && target);
    QVERIFY(source->addNode(255, ObjectDataBase::NODE_DATA_T()));
    CANID c = fullCANID();
    c.direction = RX;
    QVERIFY(source->addCANID(255, 0x300, c));
    DataElement e = fullElement(1);
    e.implementation = 3;
    QVERIFY(source->addDataElement(255, 0x300, RX, 1, e));
    // Element 0 is added after element 1, yet the target is expected to list 0 and 1 in ascending
    // order.
    QVERIFY(source->addDataElement(255, 0x300, RX, 0, e));

    CANID old;
    old.direction = TX;
    QVERIFY(target->addCANID(0, 0x300, old));
    // The target already has this identifier for the transmit side, with an element 7. The copy
    // must replace both, so element 7 may not appear in the list checked below.
    QVERIFY(target->addDataElement(0, 0x300, TX, 7, DataElement()));

    // Line and direction change on the way, from 255 and receive to 0 and transmit, so the copied
    // records have to be stored under the new key.
    QVERIFY(target->copyCANID(source.get(), 255, 0, 0x300, RX, TX, mode));
    CANID read;
    QVERIFY(target->getCANIDData(0, 0x300, TX, read));
    CANID expected = c;
    expected.id = 0x300;
    expected.direction = TX;
    QCOMPARE(read, expected);
    QCOMPARE(target->getDataElements(0, 0x300, TX), (QList<quint32>{0, 1}));
    DataElement element;
    QVERIFY(target->getDataElementData(0, 0x300, TX, 1, element));
    DataElement expectedElement = keyed(e, 0x300, TX, 1);
    expectedElement.implementation = quint8(implementation);
    QCOMPARE(element, expectedElement);

    // An identifier that the source lacks makes the copy fail without leaving an empty one in the
    // target. A null source fails too.
    QVERIFY(!target->copyCANID(source.get(), 255, 0, 0x999, RX, TX, mode));
    QVERIFY(!target->existsCANID(0, 0x999, TX));
    QVERIFY(!target->copyCANID(nullptr, 255, 0, 0x300, RX, TX, mode));
}

// Lets a copy fail halfway and checks that the target is as before: the identifier keeps its old
// name and cycle time, no notice is sent, and texts interned during the failed copy are forgotten.
void TstDatabaseCanIds::copyCANIDFailureKeepsTarget()
{
    auto source = newDatabase();
    auto target = newDatabase();
    QVERIFY(source && target);
    CANID c;
    c.direction = TX;
    c.name = QStringLiteral("new");
    QVERIFY(source->addCANID(0, 0x300, c));
    QVERIFY(source->addDataElement(0, 0x300, TX, 0, DataElement()));

    QVERIFY(target->addNode(1, ObjectDataBase::NODE_DATA_T()));
    c.name = QStringLiteral("old");
    c.cycletime_ms = 100;
    QVERIFY(target->addCANID(1, 0x300, c));
    // Without this table the data element cannot be written, while the table for the identifier
    // itself is still there. The copy thus fails after it has had the chance to change the
    // identifier.
    QVERIFY(exec(*target, QStringLiteral("drop table DataElements1")));

    QSignalSpy spy(target.get(), &ObjectDataBase::updateNotify);
    QVERIFY(!target->copyCANID(source.get(), 0, 1, 0x300, TX, TX, 255));
    QCOMPARE(spy.count(), 0);
    CANID read;
    QVERIFY(target->getCANIDData(1, 0x300, TX, read));
    CANID expected = c;
    expected.id = 0x300;
    QCOMPARE(read, expected);

    // The rollback took the Strings row of "new" as well: names written later
    // must not share its old id.
    QVERIFY(exec(*target, QStringLiteral("create table DataElements1 as select * from DataElements0 where 0")));
    // Written before "new", so it can take the id that the rollback freed. If "new" were still
    // remembered under that id, identifier 0x302 would read back as "other".
    c.name = QStringLiteral("other");
    QVERIFY(target->addCANID(1, 0x301, c));
    c.name = QStringLiteral("new");
    QVERIFY(target->addCANID(1, 0x302, c));
    QVERIFY(target->getCANIDData(1, 0x301, TX, read));
    QCOMPARE(read.name, QStringLiteral("other"));
    QVERIFY(target->getCANIDData(1, 0x302, TX, read));
    QCOMPARE(read.name, QStringLiteral("new"));
}

QTEST_GUILESS_MAIN(TstDatabaseCanIds)
#include "tst_database_canids.moc"
