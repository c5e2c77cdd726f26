// PGNs and SPNs of a project database: records, writers and readers, change
// notices, the SPN caches, copies, positions and mapping counts.

#include "objectdatabase.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

using PGN = ObjectDataBase::PGN;
using SPN = ObjectDataBase::SPN;
using ChangeSet = ObjectDataBase::ChangeSet;

// QTest::addColumn and QFETCH carry whole records through QVariant, so both types have to be known
// to the meta type system before the first data table names them.
Q_DECLARE_METATYPE(ObjectDataBase::PGN)
Q_DECLARE_METATYPE(ObjectDataBase::SPN)

namespace {

// The raw insert in issafeColumnReadsAsFlag stores direction 85 and reads the row back with TX, so
// that statement depends on the value of DirectionTransmit.
constexpr quint8 TX = ObjectDataBase::DirectionTransmit;
constexpr quint8 RX = ObjectDataBase::DirectionReceive;

// Gives null when the database cannot be created, so a caller checks the pointer with QVERIFY
// before using it. QVERIFY itself cannot stand in here, because it leaves the function with a
// plain return.
std::unique_ptr<ObjectDataBase> newDatabase()
{
    auto db = std::make_unique<ObjectDataBase>();
    if (!db->createNewDataBase())
        return nullptr;
    return db;
}

// Runs a statement past the writers of ObjectDataBase: no notice is sent and the SPN cache does
// not learn of the change. spnCacheOfBlockedRunEndsWithTheRun relies on this to make cache and
// table differ. A failure is logged with its statement, since the caller sees just false.
bool exec(ObjectDataBase& db, const QString& statement)
{
    QSqlQuery query = db.newQuery();
    if (!query.exec(statement)) {
        qWarning() << statement << query.lastError().text();
        return false;
    }
    return true;
}

// First column of the first row. A failed statement and an empty result both give an invalid
// QVariant, which toInt turns into 0, so an expected value other than 0 also proves that the
// statement ran.
QVariant scalar(ObjectDataBase& db, const QString& statement)
{
    QSqlQuery query = db.newQuery();
    if (!query.exec(statement) || !query.next())
        return QVariant();
    return query.value(0);
}

// A record whose values differ from one another almost throughout, so that two swapped columns
// show up in a comparison. The quote and the %1 in the name catch texts pasted into a statement or
// run through arg(), the line break catches trimming, and 65535 and 0xFFFFFFFF are the tops of 16
// and 32 bits, the latter turning into -1 if taken as a signed int.
PGN fullPGN()
{
    PGN p;
    p.name = QStringLiteral("Engine 'temp' %1");
    p.desc = QStringLiteral("two\nlines");
    p.number = 12345;  // never read by the writer
    p.edp_dp_key = 3;
    p.priority = 6;
    p.cycletime_ms = 65535;
    p.inhibittime_ms = 250;
    p.mappingcount = 3;
    p.direction = TX;
    p.srvt_ms = 1000;
    p.issafe = 1;
    p.FD_TrailerFormat = 2;
    p.FD_AssuranceType = 3;
    p.FD_AssuranceDataSize = 4;
    p.multisourceaddress = 5;
    p.safetytype = 7;
    p.FD_DataId = 0xFFFFFFFFu;
    return p;
}

// The SPN counterpart of fullPGN. arg() fills just the lowest place marker, so fullSPN(190, 4) is
// named "Coolant '190' %2" and a literal %2 has to survive storage. The key members stay at their
// defaults; keyed() sets them for the expected record.
SPN fullSPN(quint32 spn, quint8 pos)
{
    SPN s;
    s.pos = pos;
    s.name = QStringLiteral("Coolant '%1' %2").arg(spn);
    s.desc = QStringLiteral("desc %1").arg(spn);
    s.defaultvalue = QStringLiteral("0x1F'%2");
    s.datatype = 6;
    s.implementation = 0;
    s.varname = QStringLiteral("g_%1'").arg(spn);
    s.bitsize = 20;
    s.slot_df = 0xFFFF;
    s.bitposition = 17;
    return s;
}

// The record as a reader gives it back for the given key.
SPN keyed(SPN s, quint32 pgn, quint8 direction, quint32 spn)
{
    // The record came in by value, so the caller's own copy keeps its key and can be written again
    // under another one.
    s.pgnnumber = pgn;
    s.direction = direction;
    s.spnnumber = spn;
    return s;
}

// A spy entry is the argument list of one emission, and the change set is its first argument.
// There is no range check, so compare spy.count() before asking for entry i.
ChangeSet notice(const QSignalSpy& spy, int i)
{
    return spy.at(i).at(0).value<ChangeSet>();
}

} // namespace

// QTest runs each private slot as a test of its own and feeds it from the slot of the same name
// ending in _data, so the two have to be renamed together. The class has no members: the tests
// build their own databases and can run alone or in another order. What they share is the
// process-wide setup of initTestCase, which QTest runs first.
class TstDatabasePgns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void recordDefaults();
    void pgnRoundTrip_data();
    void pgnRoundTrip();
    void spnRoundTrip_data();
    void spnRoundTrip();
    void saveAndReopenKeepsEveryField();
    void issafeColumnReadsAsFlag_data();
    void issafeColumnReadsAsFlag();
    void bothDirectionsAreTwoRows();
    void readersOfMissingRows();
    void mappingCountIsNotTruncated();
    void blockedWritersRefuse_data();
    void blockedWritersRefuse();
    void notices_data();
    void notices();
    void failedSpnWriteStillNotifies();
    void addNewSPNsWritesAsOneByOne_data();
    void addNewSPNsWritesAsOneByOne();
    void addPGNGroupsWritesAsOneByOne_data();
    void addPGNGroupsWritesAsOneByOne();
    void spnPositions_data();
    void spnPositions();
    void spnCacheFollowsWrites();
    void spnCacheFollowsWritesOfOtherThreads();
    void spnCacheOfBlockedRunEndsWithTheRun();
    void copyPGN_data();
    void copyPGN();
    void copyPGNFailureKeepsTarget();
    void copyPGNs_data();
    void copyPGNs();
    void updatePGNMappingCounts();
    void mappingCountsFollowChangesBetweenPasses_data();
    void mappingCountsFollowChangesBetweenPasses();
    void isSafetyTypeUsed_data();
    void isSafetyTypeUsed();
    void dataPageNumbersAndSafetyTypes();
    void correctionsReadStoredValuesAsRecords_data();
    void correctionsReadStoredValuesAsRecords();
};

void TstDatabasePgns::initTestCase()
{
    // Test mode sends QStandardPaths to separate test locations, away from the real data of the
    // user. It has to be on before the first database is created, and the application name goes
    // into some of those paths.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("CAN Varnafold"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3.2"));
}

// Other tests build on these defaults: a fresh PGN or SPN has direction 0, which is neither TX nor
// RX, and a fresh SPN has implementation 2 and the default value "0" rather than an empty text.
void TstDatabasePgns::recordDefaults()
{
    const PGN p;
    QCOMPARE(p.number, 0u);
    QCOMPARE(p.direction, quint8(0));
    QCOMPARE(p.FD_DataId, 0u);
    QVERIFY(p.name.isEmpty() && p.desc.isEmpty());
    const SPN s;
    QCOMPARE(s.defaultvalue, QStringLiteral("0"));
    QCOMPARE(s.implementation, quint8(2));
    QCOMPARE(s.direction, quint8(0));
    QVERIFY(s.name.isEmpty() && s.desc.isEmpty() && s.varname.isEmpty());
}

void TstDatabasePgns::pgnRoundTrip_data()
{
    QTest::addColumn<quint8>("line");
    QTest::addColumn<quint32>("number");
    QTest::addColumn<PGN>("record");

    PGN plain;
    plain.direction = RX;
    QTest::newRow("defaults, receive") << quint8(0) << quint32(61444) << plain;
    // 0x3FFFF is 262143, the largest number of 18 bits. The edp_dp_key of 3 has to come back
    // beside it unchanged, as the writer does not merge the two.
    QTest::newRow("every field set") << quint8(0) << quint32(0x3FFFF) << fullPGN();
    PGN odd = fullPGN();
    // Pasted into a statement without escaping, this text would close the string literal and drop
    // the table. The null desc goes with it, so an absent text is written and read as well.
    odd.name = QStringLiteral("'); drop table PGNs0; --");
    odd.desc = QString();
    QTest::newRow("hostile name, line 1") << quint8(1) << quint32(65226) << odd;
}

void TstDatabasePgns::pgnRoundTrip()
{
    QFETCH(quint8, line);
    QFETCH(quint32, number);
    QFETCH(PGN, record);
    auto db = newDatabase();
    QVERIFY(db);
    if (line != 0)
        QVERIFY(db->addNode(line, ObjectDataBase::NODE_DATA_T()));

    QVERIFY(db->addPGN(line, number, record));
    QVERIFY(db->existsPGN(line, number, record.direction));
    PGN read;
    QVERIFY(db->getPGNData(line, number, record.direction, read));
    PGN expected = record;
    // The number comes from the argument of addPGN, not from the record, which holds 12345 or 0
    // here.
    expected.number = number;
    QCOMPARE(read, expected);
    QCOMPARE(db->getPGNName(line, number, record.direction), record.name);
    QCOMPARE(db->getPGNs(line, record.direction, false), QList<quint32>{number});

    // An update changes the row in place.
    PGN changed = expected;
    // Number and direction make up the key of a row. Both stay the same, so the second addPGN has
    // to find the row again, and the count of 1 below shows that it did not insert another.
    changed.priority = 1;
    changed.name = QStringLiteral("renamed");
    QVERIFY(db->addPGN(line, number, changed));
    QVERIFY(db->getPGNData(line, number, record.direction, read));
    QCOMPARE(read, changed);
    QCOMPARE(scalar(*db, QStringLiteral("select count(*) from PGNs%1").arg(line)).toInt(), 1);
}

void TstDatabasePgns::spnRoundTrip_data()
{
    QTest::addColumn<SPN>("record");
    QTest::newRow("defaults") << SPN();
    QTest::newRow("every field set") << fullSPN(190, 4);
    SPN percent = fullSPN(7, 1);
    // A text with place markers of its own is damaged when values are filled in by a chain of
    // arg() calls, because a later call would replace the %2 that an earlier one brought in.
    percent.varname = QStringLiteral("%1%2'");
    percent.defaultvalue = QString();
    QTest::newRow("percent signs, null default") << percent;
}

void TstDatabasePgns::spnRoundTrip()
{
    QFETCH(SPN, record);
    auto db = newDatabase();
    QVERIFY(db);
    // No group 61444 is stored before this: an SPN row can be written and read without the row of
    // its group.
    QVERIFY(db->addSPN(0, 61444, TX, 190, record));
    // The order of arguments differs between methods. existsSPN and getSPNDataType take the SPN
    // number before the direction, while addSPN, getSPNData, getSPNName and deleteSPN take the
    // direction first. All of them are integers, so a mix-up compiles.
    QVERIFY(db->existsSPN(0, 61444, 190, TX));
    QVERIFY(!db->existsSPN(0, 61444, 190, RX));
    SPN read;
    QVERIFY(db->getSPNData(0, 61444, TX, 190, read));
    SPN expected = keyed(record, 61444, TX, 190);
    // A null default value comes back as an empty text, so the expected record is brought into the
    // same form.
    if (expected.defaultvalue.isNull())
        expected.defaultvalue = QStringLiteral("");
    QCOMPARE(read, expected);
    QCOMPARE(db->getSPNDataType(0, 61444, 190, TX), int(record.datatype));
    QString name = QStringLiteral("untouched");
    QVERIFY(db->getSPNName(0, 61444, TX, 190, name));
    QCOMPARE(name, record.name);
    // The lookup fails for the other direction, and the output argument has to keep the name of
    // the successful call before it.
    QVERIFY(!db->getSPNName(0, 61444, RX, 190, name));
    QCOMPARE(name, record.name);

    QVERIFY(db->deleteSPN(0, 61444, TX, 190));
    QVERIFY(!db->getSPNData(0, 61444, TX, 190, read));
    QCOMPARE(read, expected);  // untouched when missing
}

// The writing database lives in an inner block and is gone before the file is opened, so the
// values read at the end can come from nowhere but the file. Three SPNs match the mappingcount of
// fullPGN, so the record compares equal whether the count is kept or taken anew.
void TstDatabasePgns::saveAndReopenKeepsEveryField()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("project.pxap"));
    const PGN group = fullPGN();
    const QList<SPN> spns = {fullSPN(1, 0), fullSPN(2, 1), fullSPN(3, 2)};  // mappingcount 3
    {
        auto db = newDatabase();
        QVERIFY(db);
        QVERIFY(db->addPGN(0, 0x1F004, group));
        // Positions 0, 1 and 2 become the SPN numbers 1, 2 and 3, the same as in the names that
        // fullSPN built.
        for (const SPN& s : spns)
            QVERIFY(db->addSPN(0, 0x1F004, TX, quint32(s.pos + 1), s));
        QVERIFY(db->saveDatabase(path));
    }
    ObjectDataBase reopened;
    QVERIFY(reopened.openDataBase(path, true));
    PGN read;
    QVERIFY(reopened.getPGNData(0, 0x1F004, TX, read));
    PGN expected = group;
    // The expected record holds the number 0x1F004 and still the edp_dp_key 3, so opening must not
    // fold the key into the number as updatePGNDataPageNumbers does.
    expected.number = 0x1F004;
    QCOMPARE(read, expected);
    QCOMPARE(reopened.getSPNs(0, 0x1F004, TX), (QList<quint32>{1, 2, 3}));
    for (const SPN& s : spns) {
        SPN spn;
        QVERIFY(reopened.getSPNData(0, 0x1F004, TX, quint32(s.pos + 1), spn));
        QCOMPARE(spn, keyed(s, 0x1F004, TX, quint32(s.pos + 1)));
    }
}

void TstDatabasePgns::issafeColumnReadsAsFlag_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");
    // A stored value other than 0 is read as 1, not as itself, so 5 gives 1; NULL counts as not
    // safe.
    QTest::newRow("5") << QStringLiteral("5") << 1;
    QTest::newRow("NULL") << QStringLiteral("NULL") << 0;
    QTest::newRow("0") << QStringLiteral("0") << 0;
}

void TstDatabasePgns::issafeColumnReadsAsFlag()
{
    // The stored text goes into the statement without quotes, so "NULL" becomes a real SQL null,
    // which a record written through addPGN could not hold.
    QFETCH(QString, stored);
    QFETCH(int, expected);
    auto db = newDatabase();
    QVERIFY(db);
    // A row as an older version left it: only the first nine columns set.
    QVERIFY(exec(*db, QStringLiteral("insert into PGNs0 (number, edp_dp_key, priority, cycletime_ms, inhibittime_ms, "
                                     "mappingcount, direction, name, desc, issafe) values (100, 0, 3, 10, 0, 0, 85, 0, 0, %1)")
                          .arg(stored)));
    PGN read;
    QVERIFY(db->getPGNData(0, 100, TX, read));
    QCOMPARE(int(read.issafe), expected);
    // The insert names neither this column nor FD_DataId, and the reader has to give 0 for them.
    QCOMPARE(read.safetytype, quint8(0));
    QCOMPARE(read.FD_DataId, 0u);
    QCOMPARE(read.priority, quint8(3));
}

void TstDatabasePgns::bothDirectionsAreTwoRows()
{
    auto db = newDatabase();
    QVERIFY(db);
    PGN tx;
    tx.direction = TX;
    tx.name = QStringLiteral("tx");
    PGN rx = tx;
    rx.direction = RX;
    rx.name = QStringLiteral("rx");
    QVERIFY(db->addPGN(0, 65226, tx));
    QVERIFY(db->addPGN(0, 65226, rx));
    QVERIFY(db->addPGN(0, 100, rx));
    // Direction 0 asks for both directions. The list is sorted by number, although 100 was written
    // last, and a number stored in both directions appears twice.
    QCOMPARE(db->getPGNs(0, 0, false), (QList<quint32>{100, 65226, 65226}));
    QCOMPARE(db->getPGNs(0, TX, false), QList<quint32>{65226});
    QCOMPARE(db->getPGNName(0, 65226, TX), QStringLiteral("tx"));
    QCOMPARE(db->getPGNName(0, 65226, RX), QStringLiteral("rx"));

    PGN safe = rx;
    safe.issafe = 1;
    QVERIFY(db->addPGN(0, 100, safe));
    // With true as last argument the groups marked issafe are left out: 100 has just become safe,
    // so of the receive groups 65226 remains.
    QCOMPARE(db->getPGNs(0, RX, true), QList<quint32>{65226});
    QCOMPARE(db->getPGNs(0, 0, true), (QList<quint32>{65226, 65226}));

    // Deleting takes the direction as part of the key, so the receive group of the same number has
    // to survive.
    QVERIFY(db->deletePGN(0, 65226, TX));
    QVERIFY(!db->existsPGN(0, 65226, TX));
    QVERIFY(db->existsPGN(0, 65226, RX));
}

void TstDatabasePgns::readersOfMissingRows()
{
    auto db = newDatabase();
    QVERIFY(db);
    // The two placeholders tell the cases apart: "-" when the tables exist but hold no such row,
    // "--" when the line has no tables to ask.
    QCOMPARE(db->getPGNName(0, 1, TX), QStringLiteral("-"));
    QCOMPARE(db->getPGNName(7, 1, TX), QStringLiteral("--"));  // line 7 has no tables
    QCOMPARE(db->getPGNMappingCount(7, 1, TX), quint16(0));
    QVERIFY(db->getPGNs(7, TX, false).isEmpty());
    QVERIFY(db->getSPNs(7, 1, TX).isEmpty());
    QCOMPARE(db->getSPNDataType(0, 1, 1, TX), 0);
    // The output starts with values other than the defaults, because a reader that reset its
    // argument before failing would go unnoticed with an empty record.
    PGN untouched = fullPGN();
    QVERIFY(!db->getPGNData(0, 1, TX, untouched));
    QCOMPARE(untouched, fullPGN());
}

void TstDatabasePgns::mappingCountIsNotTruncated()
{
    auto db = newDatabase();
    QVERIFY(db);
    PGN p;
    p.direction = TX;
    // 300 does not fit into 8 bits and would come back as 44 (300 - 256) if the count were
    // narrowed on the way.
    p.mappingcount = 300;
    QVERIFY(db->addPGN(0, 61444, p));
    QCOMPARE(db->getPGNMappingCount(0, 61444, TX), quint16(300));
}

void TstDatabasePgns::blockedWritersRefuse_data()
{
    // The number picks the case in the switch of blockedWritersRefuse; the two lists have to be
    // kept in step.
    QTest::addColumn<int>("op");
    QTest::newRow("addPGN") << 0;
    QTest::newRow("addSPN") << 1;
    QTest::newRow("deletePGN") << 2;
    QTest::newRow("deleteSPN") << 3;
    QTest::newRow("copyPGN") << 4;
}

void TstDatabasePgns::blockedWritersRefuse()
{
    QFETCH(int, op);
    auto db = newDatabase();
    QVERIFY(db);
    PGN p;
    p.direction = TX;
    // These rows are written before the block, so that the delete operations have something they
    // could remove. The source stays unblocked and does hold group 6, which leaves the block of
    // the target as the reason for copyPGN to refuse.
    QVERIFY(db->addPGN(0, 5, p));
    QVERIFY(db->addSPN(0, 5, TX, 1, SPN()));
    auto source = newDatabase();
    QVERIFY(source);
    QVERIFY(source->addPGN(0, 6, p));

    // Both row counts go into one text, "1/1" here, so a single comparison covers the two tables.
    const QString before = QStringLiteral("%1/%2").arg(scalar(*db, QStringLiteral("select count(*) from PGNs0")).toInt())
                               .arg(scalar(*db, QStringLiteral("select count(*) from SPNs0")).toInt());
    db->setBlocked(true);
    QSignalSpy spy(db.get(), &ObjectDataBase::updateNotify);
    // Starts as true, so an op without a case in the switch fails the check below instead of
    // passing as a refusal.
    bool result = true;
    switch (op) {
    case 0: result = db->addPGN(0, 7, p); break;
    case 1: result = db->addSPN(0, 5, TX, 2, SPN()); break;
    case 2: result = db->deletePGN(0, 5, TX); break;
    case 3: result = db->deleteSPN(0, 5, TX, 1); break;
    case 4: result = db->copyPGN(source.get(), 0, 0, 6, TX, TX, 255); break;
    }
    db->setBlocked(false);
    QVERIFY(!result);
    QCOMPARE(spy.count(), 0);
    const QString after = QStringLiteral("%1/%2").arg(scalar(*db, QStringLiteral("select count(*) from PGNs0")).toInt())
                              .arg(scalar(*db, QStringLiteral("select count(*) from SPNs0")).toInt());
    QCOMPARE(after, before);
}

void TstDatabasePgns::notices_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("type");
    QTest::addColumn<quint32>("pgn");
    QTest::addColumn<quint32>("spn");
    QTest::addColumn<quint8>("direction");

    QTest::newRow("addPGN") << 0 << int(ObjectDataBase::PGNChanged) << quint32(61444) << quint32(0) << RX;
    // The notice of addSPN carries direction 0 although the SPN is written with RX, so a receiver
    // cannot tell the direction from it. The notice of deleteSPN does name it.
    QTest::newRow("addSPN: direction stays 0") << 1 << int(ObjectDataBase::SPNChanged) << quint32(61444) << quint32(190) << quint8(0);
    // deletePGN reports success and sends its notice even when there was no such row.
    QTest::newRow("deletePGN of a missing group") << 2 << int(ObjectDataBase::PGNRemoved) << quint32(999) << quint32(0) << TX;
    QTest::newRow("deleteSPN") << 3 << int(ObjectDataBase::SPNRemoved) << quint32(61444) << quint32(190) << RX;
}

void TstDatabasePgns::notices()
{
    QFETCH(int, op);
    QFETCH(int, type);
    QFETCH(quint32, pgn);
    QFETCH(quint32, spn);
    QFETCH(quint8, direction);
    auto db = newDatabase();
    QVERIFY(db);
    QVERIFY(db->addNode(2, ObjectDataBase::NODE_DATA_T()));
    PGN p;
    p.direction = RX;
    // Written before the spy exists, so its notice is not counted. Case 1 thereby becomes an
    // update and case 3 has a row to delete.
    QVERIFY(db->addSPN(2, 61444, RX, 190, SPN()));

    QSignalSpy spy(db.get(), &ObjectDataBase::updateNotify);
    // Starts as false, so an op that matches no case fails.
    bool ok = false;
    switch (op) {
    case 0: ok = db->addPGN(2, 61444, p); break;
    case 1: ok = db->addSPN(2, 61444, RX, 190, SPN()); break;
    case 2: ok = db->deletePGN(2, 999, TX); break;
    case 3: ok = db->deleteSPN(2, 61444, RX, 190); break;
    }
    QVERIFY(ok);
    QCOMPARE(spy.count(), 1);
    ChangeSet expected;
    expected.type = ObjectDataBase::ChangeType(type);
    expected.line = 2;
    expected.pgn = pgn;
    expected.spn = spn;
    expected.direction = direction;
    QVERIFY(notice(spy, 0) == expected);
}

void TstDatabasePgns::addNewSPNsWritesAsOneByOne_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    // As the row names tell, one insert takes up to 64 rows. 64 fills it exactly, 65 leaves a
    // single row for a second statement, and 150 splits into 64, 64 and 22.
    QTest::newRow("one statement full") << 64;
    QTest::newRow("one row beyond") << 65;
    QTest::newRow("three statements") << 150;
}

// The rows, texts and notices of a group written in multi-row inserts are
// those of one addNewSPN per SPN.
void TstDatabasePgns::addNewSPNsWritesAsOneByOne()
{
    QFETCH(int, count);
    QList<SPN> spns;
    // The moduli mix repeated and null texts in one batch. For i = 12 the name is "Shared", desc
    // and varname are null and the default value is "12"; for i = 0 or 60 the default value is
    // null as well. Repeated names check that a text gets one id even when it occurs several times
    // in the same statement.
    for (int i = 0; i < count; ++i) {
        SPN s = fullSPN(quint32(5000 + 3 * i), quint8(i));
        s.spnnumber = quint32(5000 + 3 * i);
        s.bitposition = quint16(8 * i);
        s.name = i % 3 == 0 ? QStringLiteral("Shared") : QStringLiteral("Signal %1").arg(i);
        s.desc = i % 2 == 0 ? QString() : QStringLiteral("Text %1").arg(i);
        s.varname = i % 4 == 0 ? QString() : QStringLiteral("v_%1").arg(i);
        s.defaultvalue = i % 5 == 0 ? QString() : QString::number(i);
        spns.append(s);
    }
    // Both databases start from the same state and get the same group first, which is what makes
    // rowids and text ids comparable later.
    auto single = newDatabase();
    auto multi = newDatabase();
    QVERIFY(single && multi);
    PGN p;
    p.direction = TX;
    QVERIFY(single->addPGN(0, 61444, p) && multi->addPGN(0, 61444, p));
    QSignalSpy singleSpy(single.get(), &ObjectDataBase::updateNotify);
    QSignalSpy multiSpy(multi.get(), &ObjectDataBase::updateNotify);
    for (const SPN& s : std::as_const(spns))
        QVERIFY(single->addNewSPN(0, 61444, TX, s.spnnumber, s));
    QVERIFY(multi->addNewSPNs(0, 61444, TX, spns));

    // The counts are compared first, because the loop below uses the indexes of one spy on the
    // other.
    QCOMPARE(multiSpy.count(), singleSpy.count());
    for (int i = 0; i < multiSpy.count(); ++i)
        QCOMPARE(notice(multiSpy, i).spn, notice(singleSpy, i).spn);
    // With rowid and id among the columns, equal results mean that rows and texts were also
    // created in the same order, not just with the same contents.
    for (const char* statement : {"select rowid, * from SPNs0 order by rowid", "select * from Strings order by id"}) {
        QSqlQuery a = single->newQuery();
        QSqlQuery b = multi->newQuery();
        QVERIFY(a.exec(QLatin1String(statement)) && b.exec(QLatin1String(statement)));
        int rows = 0;
        while (a.next()) {
            QVERIFY(b.next());
            for (int column = 0; column < a.record().count(); ++column)
                QCOMPARE(b.value(column), a.value(column));
            ++rows;
        }
        QVERIFY(!b.next());
        // Guards against two empty results passing as equal: SPNs0 has to yield at least count
        // rows. For Strings the bound is 0.
        QVERIFY(rows >= (QByteArray(statement).contains("SPNs") ? count : 0));
    }
    QCOMPARE(multi->getSPNs(0, 61444, TX), single->getSPNs(0, 61444, TX));
    for (const SPN& s : std::as_const(spns)) {
        SPN read;
        QVERIFY(multi->getSPNData(0, 61444, TX, s.spnnumber, read));
        QCOMPARE(read.name, s.name);
        // The varname of a null text is read back as an empty one.
        QCOMPARE(read.varname, s.varname.isNull() ? QStringLiteral("") : s.varname);
    }
}

void TstDatabasePgns::failedSpnWriteStillNotifies()
{
    auto db = newDatabase();
    QVERIFY(db);
    QSignalSpy spy(db.get(), &ObjectDataBase::updateNotify);
    // The record itself carries TX, yet the notice below shows direction 0: it is not filled from
    // the record either.
    SPN s;
    s.direction = TX;
    QVERIFY(!db->addSPN(9, 61444, TX, 1, s));  // line 9 has no tables
    QCOMPARE(spy.count(), 1);
    QCOMPARE(notice(spy, 0).type, ObjectDataBase::SPNChanged);
    QCOMPARE(notice(spy, 0).direction, quint8(0));
    PGN p;
    QVERIFY(!db->addPGN(9, 61444, p));
    // Still the one notice of addSPN. addPGN stays silent when it fails, unlike addSPN, so a
    // notice of SPNChanged is no proof that something was stored.
    QCOMPARE(spy.count(), 1);
}

void TstDatabasePgns::addPGNGroupsWritesAsOneByOne_data()
{
    QTest::addColumn<int>("groups");
    QTest::addColumn<int>("spnsPerGroup");
    // The group of the list that the project holds already; -1 for none.
    QTest::addColumn<int>("groupThere");
    QTest::newRow("one group without SPNs") << 1 << 0 << -1;
    // 12 groups of 60 SPNs make 720 SPN rows, far more than one statement takes.
    QTest::newRow("texts and SPNs across statements") << 12 << 60 << -1;
    QTest::newRow("over a group and texts there before") << 3 << 5 << 0;
    // Group 21 of the 40 is 61444 + 21 = 61465. It sits in the middle of the list, so updated and
    // inserted groups occur in the same call.
    QTest::newRow("groups across statements, one there among them") << 40 << 2 << 21;
    QTest::newRow("rests in statements of every smaller size") << 5 << 17 << -1;
}

// addPGNGroups leaves the rows, texts (ids included) and notices that
// addPGN and addNewSPNs per group leave, in fewer statements.
void TstDatabasePgns::addPGNGroupsWritesAsOneByOne()
{
    QFETCH(int, groups);
    QFETCH(int, spnsPerGroup);
    QFETCH(int, groupThere);
    const bool projectHasRows = groupThere >= 0;
    QList<ObjectDataBase::PGNGroupRows> rows;
    for (int g = 0; g < groups; ++g) {
        ObjectDataBase::PGNGroupRows group;
        group.number = quint32(61444 + g);
        group.data = fullPGN();
        // "Shared" is used by groups with an even index and by SPNs with an index divisible by 4,
        // so the same text is needed by both tables and must end up with one id.
        group.data.name = g % 2 ? QStringLiteral("Group %1").arg(g) : QStringLiteral("Shared");
        group.data.desc = g % 3 ? QString() : QStringLiteral("Text of %1").arg(g);
        group.data.mappingcount = quint16(spnsPerGroup);
        for (int i = 0; i < spnsPerGroup; ++i) {
            SPN spn = fullSPN(quint32(5000 + i), quint8(i));
            spn.spnnumber = quint32(5000 + i);
            spn.name = i % 4 ? QStringLiteral("Signal %1 %2").arg(g).arg(i) : QStringLiteral("Shared");
            spn.desc = i % 2 ? QString() : QStringLiteral("Text of %1 %2").arg(g).arg(i);
            group.spns.append(spn);
        }
        rows.append(group);
    }
    auto single = newDatabase();
    auto multi = newDatabase();
    QVERIFY(single && multi);
    if (projectHasRows) {
        for (ObjectDataBase* db : {single.get(), multi.get()}) {
            PGN there = fullPGN();
            // This name equals the desc that group 0 is about to bring, so a text that is already
            // stored has to be found and its id used again rather than inserted a second time.
            there.name = QStringLiteral("Text of 0");
            QVERIFY(db->addPGN(0, quint32(61444 + groupThere), there));
            QVERIFY(db->addNewSPN(0, quint32(61444 + groupThere), TX, 7000, fullSPN(7000, 0)));
            // No record has used "Shared" so far; asking for its id is what stores it, ahead of
            // the groups that need it.
            QVERIFY(db->getStringId(QStringLiteral("Shared")) > 0);
        }
    }
    QSignalSpy singleSpy(single.get(), &ObjectDataBase::updateNotify);
    QSignalSpy multiSpy(multi.get(), &ObjectDataBase::updateNotify);
    // Both databases have run statements already, so just the difference around the writing calls
    // is compared.
    const int singleBefore = single->executedStatementCount();
    for (const ObjectDataBase::PGNGroupRows& group : std::as_const(rows)) {
        QVERIFY(single->addPGN(0, group.number, group.data));
        QVERIFY(single->addNewSPNs(0, group.number, TX, group.spns));
    }
    const int singleStatements = single->executedStatementCount() - singleBefore;
    const int multiBefore = multi->executedStatementCount();
    QVERIFY(multi->addPGNGroups(0, rows));
    const int multiStatements = multi->executedStatementCount() - multiBefore;

    QCOMPARE(multiSpy.count(), singleSpy.count());
    for (int i = 0; i < multiSpy.count(); ++i) {
        QCOMPARE(notice(multiSpy, i).type, notice(singleSpy, i).type);
        QCOMPARE(notice(multiSpy, i).pgn, notice(singleSpy, i).pgn);
        QCOMPARE(notice(multiSpy, i).spn, notice(singleSpy, i).spn);
    }
    for (const char* statement : {"select rowid, * from PGNs0 order by rowid", "select rowid, * from SPNs0 order by rowid",
                                  "select * from Strings order by id"}) {
        QSqlQuery a = single->newQuery();
        QSqlQuery b = multi->newQuery();
        QVERIFY(a.exec(QLatin1String(statement)) && b.exec(QLatin1String(statement)));
        while (a.next()) {
            QVERIFY2(b.next(), statement);
            for (int column = 0; column < a.record().count(); ++column)
                QCOMPARE(b.value(column), a.value(column));
        }
        QVERIFY2(!b.next(), statement);
    }
    // The SPN 7000 of the group that was there before is not removed, which adds one row: 3 * 5 +
    // 1 = 16 or 40 * 2 + 1 = 81. addPGNGroups adds to an existing group, whereas copyPGN replaces
    // it.
    QCOMPARE(scalar(*multi, QStringLiteral("select count(*) from SPNs0")).toInt(),
             groups * spnsPerGroup + (projectHasRows ? 1 : 0));
    // No group is looked for one by one.
    QVERIFY2(multiStatements < singleStatements || groups == 1,
             qPrintable(QStringLiteral("%1 statements against %2").arg(multiStatements).arg(singleStatements)));
    // The SPN cache holds what was written.
    for (const SPN& written : std::as_const(rows.last().spns)) {
        SPN read;
        QVERIFY(multi->getSPNData(0, rows.last().number, TX, written.spnnumber, read));
        QCOMPARE(read.name, written.name);
    }
}

void TstDatabasePgns::spnPositions_data()
{
    QTest::addColumn<QList<int>>("types");      // datatype per SPN, in pos order
    QTest::addColumn<QList<int>>("bitsizes");
    QTest::addColumn<QList<int>>("stored");     // stored bit positions
    QTest::addColumn<bool>("force");
    QTest::addColumn<QList<int>>("expected");

    // Each position is the sum of the sizes before it: type 5 takes 8 bits and type 6 takes 16,
    // which gives 0, 8 and 24. The stored positions are all 0, so they are worked out even without
    // force.
    QTest::newRow("U8 U16 type 10") << QList<int>{5, 6, 10} << QList<int>{0, 0, 20} << QList<int>{0, 0, 0} << false
                                    << QList<int>{0, 8, 24};
    // The expected offsets follow from 2 bits for type 100, the bitsize of 16 for type 120 and 29
    // bits for type 129: 2, then 2 + 16 = 18, then 18 + 29 = 47.
    QTest::newRow("bit fields and strings") << QList<int>{100, 120, 129, 5} << QList<int>{0, 16, 0, 0}
                                            << QList<int>{0, 0, 0, 0} << false << QList<int>{0, 2, 18, 47};
    // A single SPN keeps its stored position unless forced, and force moves it to 0.
    QTest::newRow("one SPN, no force") << QList<int>{5} << QList<int>{0} << QList<int>{9} << false << QList<int>{9};
    QTest::newRow("one SPN, force") << QList<int>{5} << QList<int>{0} << QList<int>{9} << true << QList<int>{0};
    // One position other than 0 is enough to keep the stored layout, even though an SPN of 8 bits
    // at 0 reaches past position 3.
    QTest::newRow("positions set, no force") << QList<int>{5, 6} << QList<int>{0, 0} << QList<int>{0, 3} << false
                                             << QList<int>{0, 3};
    QTest::newRow("positions set, force") << QList<int>{5, 6, 7} << QList<int>{0, 0, 0} << QList<int>{4, 3, 2} << true
                                          << QList<int>{0, 8, 24};
    // The running offset is held in 16 bits: 65535 + 2 = 65537, which wraps to 1.
    QTest::newRow("offset wraps at 16 bits") << QList<int>{10, 10, 5} << QList<int>{65535, 2, 0} << QList<int>{0, 0, 0}
                                             << false << QList<int>{0, 65535, 1};
}

void TstDatabasePgns::spnPositions()
{
    QFETCH(QList<int>, types);
    QFETCH(QList<int>, bitsizes);
    QFETCH(QList<int>, stored);
    QFETCH(bool, force);
    QFETCH(QList<int>, expected);
    auto db = newDatabase();
    QVERIFY(db);
    // SPN numbers descend while positions ascend: order comes from pos.
    const int n = types.size();
    for (int i = 0; i < n; ++i) {
        SPN s;
        s.pos = quint8(i);
        s.datatype = quint16(types.at(i));
        s.bitsize = quint16(bitsizes.at(i));
        s.bitposition = quint16(stored.at(i));
        // The first SPN gets number 100, the next 99 and so on. Sorting by number would reverse
        // the layout and give other positions.
        QVERIFY(db->addSPN(0, 61444, TX, quint32(100 - i), s));
    }
    // This method takes the direction before the PGN number, the other way round than addSPN and
    // getSPNData.
    db->updateSPNPositions(0, TX, 61444, force);
    QList<int> positions;
    for (int i = 0; i < n; ++i) {
        SPN s;
        QVERIFY(db->getSPNData(0, 61444, TX, quint32(100 - i), s));
        positions << s.bitposition;
        QCOMPARE(int(s.datatype), types.at(i));
    }
    QCOMPARE(positions, expected);
}

void TstDatabasePgns::spnCacheFollowsWrites()
{
    auto db = newDatabase();
    QVERIFY(db);
    SPN a;
    a.pos = 0;
    a.name = QStringLiteral("a");
    SPN b;
    // Position 1 is left free for the SPN that is added after the cache has been filled.
    b.pos = 2;
    QVERIFY(db->addSPN(0, 61444, TX, 10, a));
    QVERIFY(db->addSPN(0, 61444, TX, 20, b));
    QVERIFY(db->cacheAllSPNs(0));
    QCOMPARE(db->getSPNs(0, 61444, TX), (QList<quint32>{10, 20}));

    SPN c;
    c.pos = 1;
    QVERIFY(db->addSPN(0, 61444, TX, 30, c));
    // The new SPN has to land between the cached ones by its pos; appending it or sorting by
    // number would both give 10, 20, 30.
    QCOMPARE(db->getSPNs(0, 61444, TX), (QList<quint32>{10, 30, 20}));
    a.name = QStringLiteral("renamed");
    QVERIFY(db->addSPN(0, 61444, TX, 10, a));
    SPN read;
    QVERIFY(db->getSPNData(0, 61444, TX, 10, read));
    QCOMPARE(read.name, QStringLiteral("renamed"));
    QVERIFY(db->deleteSPN(0, 61444, TX, 30));
    QCOMPARE(db->getSPNs(0, 61444, TX), (QList<quint32>{10, 20}));
    // No row of this group was ever stored, yet deletePGN succeeds and removes its SPNs from the
    // cache too.
    QVERIFY(db->deletePGN(0, 61444, TX));
    QVERIFY(db->getSPNs(0, 61444, TX).isEmpty());
    QVERIFY(!db->getSPNData(0, 61444, TX, 10, read));

    // What the cache answers equals what the table holds.
    QVERIFY(db->addSPN(0, 7, RX, 1, a));
    const QList<quint32> cached = db->getSPNs(0, 7, RX);
    // Without the cache the next call has to read the table, so the comparison shows whether the
    // two agree.
    db->clearSPNCache();
    QCOMPARE(db->getSPNs(0, 7, RX), cached);
}

void TstDatabasePgns::spnCacheFollowsWritesOfOtherThreads()
{
    auto db = newDatabase();
    QVERIFY(db);
    SPN s;
    s.name = QStringLiteral("before");
    QVERIFY(db->addSPN(0, 61444, TX, 1, s));
    QVERIFY(db->cacheAllSPNs(0));

    // The worker writes this flag through a reference. That needs no lock, because it is read
    // after wait() has returned.
    bool written = false;
    QThread* worker = QThread::create([&] {
        SPN changed;
        changed.name = QStringLiteral("after");
        // SPN 2 is added and deleted again on the worker, so both kinds of change have to reach
        // the cache, and SPN 1 alone remains at the end.
        written = db->addSPN(0, 61444, TX, 1, changed) && db->addSPN(0, 61444, TX, 2, changed)
            && db->deleteSPN(0, 61444, TX, 2);
        // A Qt SQL connection belongs to the thread that opened it, so the worker has to give up
        // its own before it ends.
        db->releaseThreadConnection();
    });
    worker->start();
    QVERIFY(worker->wait(30000));
    delete worker;
    QVERIFY(written);

    SPN read;
    QVERIFY(db->getSPNData(0, 61444, TX, 1, read));
    QCOMPARE(read.name, QStringLiteral("after"));
    QCOMPARE(db->getSPNs(0, 61444, TX), QList<quint32>{1});
}

void TstDatabasePgns::spnCacheOfBlockedRunEndsWithTheRun()
{
    auto db = newDatabase();
    QVERIFY(db);
    SPN s;
    QVERIFY(db->addSPN(0, 61444, TX, 1, s));

    // Filled outside a run: it stays (and stays current).
    QVERIFY(db->cacheAllSPNs(0));
    db->setBlocked(true);
    db->setBlocked(false);
    // The table is emptied behind the cache, so the SPN returned on the next line can come from
    // the cache alone. That proves that lifting the block did not drop it.
    QVERIFY(exec(*db, QStringLiteral("delete from SPNs0")));
    QCOMPARE(db->getSPNs(0, 61444, TX), QList<quint32>{1});

    // Filled during a run: gone when the run lifts its block.
    QVERIFY(db->addSPN(0, 61444, TX, 1, s));
    db->setBlocked(true);
    // The cache can be filled while writers are blocked. Filling it here ties it to the run,
    // although the one filled earlier was still in place, so setBlocked(false) discards it and the
    // next read finds the empty table.
    QVERIFY(db->cacheAllSPNs(0));
    db->setBlocked(false);
    QVERIFY(exec(*db, QStringLiteral("delete from SPNs0")));
    QVERIFY(db->getSPNs(0, 61444, TX).isEmpty());

    // A reload of the database drops it too.
    QVERIFY(db->addSPN(0, 61444, TX, 1, s));
    QVERIFY(db->cacheAllSPNs(0));
    // The new database has no SPNs, so a cache that outlived the reload would still answer with
    // SPN 1.
    QVERIFY(db->createNewDataBase());
    QVERIFY(db->getSPNs(0, 61444, TX).isEmpty());
}

void TstDatabasePgns::copyPGN_data()
{
    QTest::addColumn<quint8>("mode");
    QTest::addColumn<int>("implementation");
    // Mode 0 sets implementation 0 and mode 2 sets 2, whatever the source holds, while 255 keeps
    // the 3 that the test gives both source SPNs.
    QTest::newRow("managed variables") << quint8(0) << 0;
    QTest::newRow("application variables") << quint8(2) << 2;
    QTest::newRow("as in source") << quint8(255) << 3;
}

void TstDatabasePgns::copyPGN()
{
    QFETCH(quint8, mode);
    QFETCH(int, implementation);
    auto source = newDatabase();
    auto target = newDatabase();
    QVERIFY(source && target);
    QVERIFY(source->addNode(255, ObjectDataBase::NODE_DATA_T()));
    PGN group = fullPGN();
    group.direction = RX;
    QVERIFY(source->addPGN(255, 61444, group));
    SPN s1 = fullSPN(1, 0);
    s1.implementation = 3;
    SPN s2 = fullSPN(2, 1);
    s2.implementation = 3;
    QVERIFY(source->addSPN(255, 61444, RX, 1, s1));
    QVERIFY(source->addSPN(255, 61444, RX, 2, s2));

    // The target group of the same number is replaced as a whole.
    PGN old;
    old.direction = TX;
    QVERIFY(target->addPGN(0, 61444, old));
    // SPN 99 exists in the target alone. It must be gone after the copy, from the filled cache as
    // well as from the table.
    QVERIFY(target->addSPN(0, 61444, TX, 99, SPN()));
    QVERIFY(target->cacheAllSPNs(0));

    // The arguments after the source are source line, target line, number, source direction,
    // target direction and mode. Line and direction both change here, so a swapped pair would not
    // go unnoticed.
    QVERIFY(target->copyPGN(source.get(), 255, 0, 61444, RX, TX, mode));
    PGN read;
    QVERIFY(target->getPGNData(0, 61444, TX, read));
    PGN expected = group;
    expected.number = 61444;
    expected.direction = TX;
    QCOMPARE(read, expected);
    QCOMPARE(target->getSPNs(0, 61444, TX), (QList<quint32>{1, 2}));
    SPN spn;
    QVERIFY(target->getSPNData(0, 61444, TX, 2, spn));
    SPN expectedSpn = keyed(s2, 61444, TX, 2);
    expectedSpn.implementation = quint8(implementation);
    QCOMPARE(spn, expectedSpn);
    // The first reading could come from the cache; this one has to come from the table.
    target->clearSPNCache();
    QCOMPARE(target->getSPNs(0, 61444, TX), (QList<quint32>{1, 2}));

    QVERIFY(!target->copyPGN(source.get(), 255, 0, 1234, RX, TX, mode));
    QVERIFY(!target->copyPGN(nullptr, 255, 0, 61444, RX, TX, mode));
    // The refused copy must not leave an empty group behind in the target.
    QVERIFY(!target->existsPGN(0, 1234, TX));
}

void TstDatabasePgns::copyPGNFailureKeepsTarget()
{
    auto source = newDatabase();
    auto target = newDatabase();
    QVERIFY(source && target);
    PGN group;
    group.direction = TX;
    group.name = QStringLiteral("new");
    QVERIFY(source->addPGN(0, 61444, group));
    QVERIFY(source->addSPN(0, 61444, TX, 1, SPN()));

    QVERIFY(target->addNode(1, ObjectDataBase::NODE_DATA_T()));
    PGN old = group;
    old.name = QStringLiteral("old");
    old.priority = 3;
    QVERIFY(target->addPGN(1, 61444, old));
    // SPN rows cannot be written on line 1 any more.
    QVERIFY(exec(*target, QStringLiteral("drop table SPNs1")));

    QSignalSpy spy(target.get(), &ObjectDataBase::updateNotify);
    // SQLite cannot roll back with its journal mode off, so undoing a half-done copy needs a
    // journal for as long as the copy runs. The last check makes sure that the mode is set back
    // after failures too.
    QVERIFY(!target->copyPGN(source.get(), 0, 1, 61444, TX, TX, 255));
    QVERIFY(!target->copyPGNs(source.get(), 0, 1, 0, 0x3FFFF, TX));
    QCOMPARE(spy.count(), 0);
    PGN read;
    QVERIFY(target->getPGNData(1, 61444, TX, read));
    QCOMPARE(read.name, QStringLiteral("old"));
    QCOMPARE(read.priority, quint8(3));
    QCOMPARE(scalar(*target, QStringLiteral("select count(*) from PGNs1")).toInt(), 1);
    // The working copy is back on its journal-less mode.
    QCOMPARE(scalar(*target, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("off"));
}

void TstDatabasePgns::copyPGNs_data()
{
    QTest::addColumn<quint32>("first");
    QTest::addColumn<quint32>("last");
    QTest::addColumn<bool>("sourceEmpty");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QList<quint32>>("groups");

    QTest::newRow("whole range") << quint32(0) << quint32(0x3FFFF) << false << true << QList<quint32>{100, 200, 300, 500};
    // The bounds belong to the range: 300 is copied with last = 300. Group 500 is the target's own
    // and appears in each row.
    QTest::newRow("part of the range") << quint32(150) << quint32(300) << false << true << QList<quint32>{200, 300, 500};
    // A range that matches nothing is still a success as long as the source has groups; a source
    // without groups gives false. Neither touches the target.
    QTest::newRow("range without groups") << quint32(1000) << quint32(2000) << false << true << QList<quint32>{500};
    QTest::newRow("source without groups") << quint32(0) << quint32(0x3FFFF) << true << false << QList<quint32>{500};
}

void TstDatabasePgns::copyPGNs()
{
    QFETCH(quint32, first);
    QFETCH(quint32, last);
    QFETCH(bool, sourceEmpty);
    QFETCH(bool, result);
    QFETCH(QList<quint32>, groups);
    auto source = newDatabase();
    auto target = newDatabase();
    QVERIFY(source && target);
    PGN p;
    p.direction = RX;
    if (!sourceEmpty) {
        for (quint32 pgn : {100u, 200u, 300u}) {
            p.name = QStringLiteral("pgn %1").arg(pgn);
            QVERIFY(source->addPGN(0, pgn, p));
            SPN s;
            // The positions run against the numbers, so the copied list has to read pgn + 2 before
            // pgn + 1 if pos was copied with the SPNs.
            s.pos = 1;
            QVERIFY(source->addSPN(0, pgn, RX, pgn + 1, s));
            s.pos = 0;
            QVERIFY(source->addSPN(0, pgn, RX, pgn + 2, s));
        }
    }
    // 500 lies inside the whole range but is missing in the source, and it has to stay: copyPGNs
    // replaces groups that the source has and does not clear the range.
    QVERIFY(target->addPGN(0, 500, p));

    QCOMPARE(target->copyPGNs(source.get(), 0, 0, first, last, RX), result);
    QCOMPARE(target->getPGNs(0, RX, false), groups);
    for (quint32 pgn : groups) {
        // This group was never copied. It carries whatever name p held last and has no SPNs.
        if (pgn == 500)
            continue;
        QCOMPARE(target->getPGNName(0, pgn, RX), QStringLiteral("pgn %1").arg(pgn));
        QCOMPARE(target->getSPNs(0, pgn, RX), (QList<quint32>{pgn + 2, pgn + 1}));
    }
}

void TstDatabasePgns::updatePGNMappingCounts()
{
    auto db = newDatabase();
    QVERIFY(db);
    QVERIFY(db->addNode(3, ObjectDataBase::NODE_DATA_T()));
    const QList<QPair<quint32, int>> groups = {{1, 0}, {2, 3}, {3, 300}};
    PGN p;
    p.direction = TX;
    // A wrong count to begin with, so that the pass has to write each expected value, including
    // the 0 of group 1. The 300 SPNs of group 3 go beyond 8 bits.
    p.mappingcount = 7;
    for (const auto& group : groups) {
        QVERIFY(db->addPGN(3, group.first, p));
        for (int i = 0; i < group.second; ++i)
            QVERIFY(db->addSPN(3, group.first, TX, quint32(i), SPN()));
    }
    // SPNs of the other direction do not count.
    QVERIFY(db->addSPN(3, 2, RX, 77, SPN()));
    // The receive group of the same number counts its own; a group of
    // neither direction keeps what it holds; line 0 is counted too.
    PGN receive = p;
    receive.direction = RX;
    QVERIFY(db->addPGN(3, 2, receive));
    PGN neither = p;
    neither.direction = 0;
    QVERIFY(db->addPGN(3, 5, neither));
    // This group has one SPN and would change from 7 to 1 if the pass counted groups of direction
    // 0.
    QVERIFY(db->addSPN(3, 5, 0, 1, SPN()));
    QVERIFY(db->addPGN(0, 4, p));
    QVERIFY(db->addSPN(0, 4, TX, 1, SPN()));
    QVERIFY(db->addSPN(0, 4, TX, 2, SPN()));
    db->updatePGNMappingCounts();
    for (const auto& group : groups)
        QCOMPARE(int(db->getPGNMappingCount(3, group.first, TX)), group.second);
    QCOMPARE(int(db->getPGNMappingCount(3, 2, RX)), 1);
    QCOMPARE(int(db->getPGNMappingCount(3, 5, 0)), 7);
    QCOMPARE(int(db->getPGNMappingCount(0, 4, TX)), 2);
}

void TstDatabasePgns::mappingCountsFollowChangesBetweenPasses_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("otherConnection");
    QTest::addColumn<int>("count");
    QTest::newRow("none") << QString() << false << 2;
    QTest::newRow("SPN added by a statement")
        << "insert into SPNs0 (spnnumber, pgnnumber, direction, pos) select 9, pgnnumber, direction, 9 from SPNs0 limit 1"
        << false << 3;
    // The SPN rows stay as they are here, but the stored count is spoilt. A pass that watched the
    // SPN table alone would leave the 9.
    QTest::newRow("count written back") << "update PGNs0 set mappingcount = 9" << false << 2;
    QTest::newRow("SPN deleted by another connection") << "delete from SPNs0 where spnnumber = 1" << true << 1;
}

// A pass right after another one without a change since may keep the
// counts; any change in between, of this connection or of another one, is
// counted again.
void TstDatabasePgns::mappingCountsFollowChangesBetweenPasses()
{
    QFETCH(QString, change);
    QFETCH(bool, otherConnection);
    QFETCH(int, count);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("counts.pxap"));
    {
        auto saved = newDatabase();
        QVERIFY(saved);
        PGN p;
        p.direction = TX;
        QVERIFY(saved->addPGN(0, 0x100, p));
        QVERIFY(saved->addSPN(0, 0x100, TX, 1, SPN()) && saved->addSPN(0, 0x100, TX, 2, SPN()));
        QVERIFY(saved->saveDatabase(file));
    }
    ObjectDataBase db;
    QVERIFY(db.openDataBase(file, true));
    // The first pass brings the counts up to date, so the second one could take the short way if
    // it missed the change made in between.
    db.updatePGNMappingCounts();
    QCOMPARE(int(db.getPGNMappingCount(0, 0x100, TX)), 2);
    if (otherConnection) {
        // A separate connection opened directly on the working file, so the change does not go
        // through the connection of db and has to be noticed in another way.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("counts_other"));
        other.setDatabaseName(db.workingFiles().constFirst());
        QVERIFY(other.open());
        QVERIFY(QSqlQuery(other).exec(change));
        other.close();
        // The handle has to be let go before removeDatabase, otherwise Qt warns that the
        // connection is still in use.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("counts_other"));
    } else if (!change.isEmpty()) {
        QVERIFY(db.executeSql(change));
    }
    db.updatePGNMappingCounts();
    QCOMPARE(int(db.getPGNMappingCount(0, 0x100, TX)), count);
}

void TstDatabasePgns::isSafetyTypeUsed_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("used");
    // Group 10 keeps its default safetytype 0, which makes 0 count as used.
    QTest::newRow("0 (any group without type)") << 0 << true;
    QTest::newRow("4 on line 1") << 4 << true;
    QTest::newRow("3 nowhere") << 3 << false;
}

void TstDatabasePgns::isSafetyTypeUsed()
{
    QFETCH(int, type);
    QFETCH(bool, used);
    auto db = newDatabase();
    QVERIFY(db);
    QVERIFY(db->addNode(1, ObjectDataBase::NODE_DATA_T()));
    PGN p;
    p.direction = RX;
    QVERIFY(db->addPGN(0, 10, p));
    p.safetytype = 4;
    p.direction = TX;
    QVERIFY(db->addPGN(1, 11, p));
    QCOMPARE(db->isSafetyTypeUsed(quint8(type)), used);
}

void TstDatabasePgns::dataPageNumbersAndSafetyTypes()
{
    auto db = newDatabase();
    QVERIFY(db);
    PGN paged;
    paged.direction = TX;
    // The key becomes the part of the number above 16 bits: 1 * 0x10000 + 0xF004 = 0x1F004. The
    // key is then set to 0.
    paged.edp_dp_key = 1;
    paged.name = QStringLiteral("paged");
    QVERIFY(db->addPGN(0, 0xF004, paged));
    SPN s1 = fullSPN(1, 0);
    SPN s2 = fullSPN(2, 1);
    QVERIFY(db->addSPN(0, 0xF004, TX, 1, s1));
    QVERIFY(db->addSPN(0, 0xF004, TX, 2, s2));
    PGN safe;
    safe.direction = RX;
    safe.issafe = 1;
    QVERIFY(db->addPGN(0, 100, safe));
    safe.safetytype = 2;
    QVERIFY(db->addPGN(0, 101, safe));

    // The second run has to change nothing. Had the key not been cleared, the number would be
    // corrected again, and a safety type set by the first run must stay.
    for (int run = 0; run < 2; ++run) {
        db->updatePGNDataPageNumbers();
        db->updatePGNSafetyTypes();
        QVERIFY(!db->existsPGN(0, 0xF004, TX));
        PGN read;
        QVERIFY(db->getPGNData(0, 0x1F004, TX, read));
        QCOMPARE(read.edp_dp_key, quint8(0));
        QCOMPARE(read.name, QStringLiteral("paged"));
        QCOMPARE(db->getSPNs(0, 0x1F004, TX), (QList<quint32>{1, 2}));
        SPN spn;
        QVERIFY(db->getSPNData(0, 0x1F004, TX, 2, spn));
        QCOMPARE(spn, keyed(s2, 0x1F004, TX, 2));
        QVERIFY(db->getPGNData(0, 100, RX, read));
        QCOMPARE(read.safetytype, quint8(1));
        QVERIFY(db->getPGNData(0, 101, RX, read));
        QCOMPARE(read.safetytype, quint8(2));
    }
    // The SPNs moved along with their group; copies left under the old number would raise this
    // count.
    QCOMPARE(scalar(*db, QStringLiteral("select count(*) from SPNs0")).toInt(), 2);
}

void TstDatabasePgns::correctionsReadStoredValuesAsRecords_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<quint32>("number");      // of the group afterwards
    QTest::addColumn<int>("safetyType");      // stored afterwards

    // The group 0xF004 (transmitted) with the columns set as given.
    QTest::newRow("paged, on a later line") << 2 << "edp_dp_key = 1" << 0x1F004u << 0;
    // The key is read as an 8-bit value: 257 becomes 1 and moves the group, while 256 becomes 0
    // and leaves its number alone. Text that holds a number counts as that number, and null counts
    // as 0.
    QTest::newRow("key of 257, read in 8 bits") << 0 << "edp_dp_key = 257" << 0x1F004u << 0;
    QTest::newRow("key of 256, read in 8 bits") << 0 << "edp_dp_key = 256" << 0xF004u << 0;
    QTest::newRow("key as text") << 1 << "edp_dp_key = '2'" << 0x2F004u << 0;
    QTest::newRow("key null") << 0 << "edp_dp_key = null" << 0xF004u << 0;
    QTest::newRow("safe without type") << 0 << "issafe = 1, safetytype = null" << 0xF004u << 1;
    // An issafe value other than 0 counts as safe, and a safe group whose type reads as 0 gets
    // type 1. A stored 256 reads as 0 in 8 bits and is therefore replaced, while a 3 is kept.
    QTest::newRow("safe as 2") << 2 << "issafe = 2, safetytype = 0" << 0xF004u << 1;
    QTest::newRow("type of 256, read in 8 bits") << 0 << "issafe = 1, safetytype = 256" << 0xF004u << 1;
    QTest::newRow("safe with a type") << 0 << "issafe = 1, safetytype = 3" << 0xF004u << 3;
    QTest::newRow("not safe") << 1 << "issafe = 0, safetytype = 0" << 0xF004u << 0;
}

void TstDatabasePgns::correctionsReadStoredValuesAsRecords()
{
    QFETCH(int, line);
    QFETCH(QString, stored);
    QFETCH(quint32, number);
    QFETCH(int, safetyType);
    auto db = newDatabase();
    QVERIFY(db);
    for (quint8 added = 1; added <= 2; ++added)
        QVERIFY(db->addNode(added, ObjectDataBase::NODE_DATA_T()));
    // Every line holds a group that no pass changes.
    PGN plain;
    plain.direction = RX;
    // 0xFE00 has key 0 and is not safe, so neither pass has a reason to touch it; the loop at the
    // end checks this on all three lines.
    for (quint8 other = 0; other <= 2; ++other)
        QVERIFY(db->addPGN(other, 0xFE00, plain));
    PGN group;
    group.direction = TX;
    group.name = QStringLiteral("group");
    QVERIFY(db->addPGN(quint8(line), 0xF004, group));
    // Set by a statement, since the 8-bit members of a record cannot carry 256, 257, null or text.
    QVERIFY(exec(*db, QStringLiteral("update PGNs%1 set %2 where number = %3").arg(line).arg(stored).arg(0xF004)));

    db->updatePGNDataPageNumbers();
    db->updatePGNSafetyTypes();
    QCOMPARE(db->getPGNs(quint8(line), TX, false), QList<quint32>{number});
    PGN read;
    QVERIFY(db->getPGNData(quint8(line), number, TX, read));
    QCOMPARE(read.name, QStringLiteral("group"));
    // Read straight from the table, because getPGNData would narrow the value and a 256 left in
    // place would look like 0.
    QCOMPARE(scalar(*db, QStringLiteral("select safetytype from PGNs%1 where number = %2").arg(line).arg(number)).toInt(),
             safetyType);
    for (quint8 other = 0; other <= 2; ++other)
        QCOMPARE(db->getPGNs(other, RX, false), QList<quint32>{0xFE00});
}

// Runs the tests with a QCoreApplication and no GUI. The moc file has to be included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstDatabasePgns)
#include "tst_database_pgns.moc"
