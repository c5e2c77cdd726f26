// Object copies and the copy buffer, PDO mapping look-ups, free indices and
// the column queries.

#include "databaseobjectshelpers.h"

#include <QTest>

using namespace objecttest;
using Pairs = QList<ObjectDataBase::IndexSubIndex>;

namespace {

// Object `index` with the given sub-indices, each named "<index>.<sub>".
bool addObject(ObjectDataBase& db, quint8 line, quint16 index, const QList<quint8>& subs, const QString& name = QString())
{
    // Returns on the first failed insert and leaves the rows already written in place, so a false
    // result means a half-filled database that the caller should give up.
    Index object;
    // The index is rendered in hex without a prefix, so 0x2000 becomes "object 2000". The
    // sub-object names below follow the same form, for example "2000.1" for sub-index 1.
    object.name = name.isEmpty() ? QStringLiteral("object %1").arg(index, 0, 16) : name;
    if (!db.addIndex(line, index, object))
        return false;
    for (quint8 sub : subs) {
        if (!db.addSubIndex(line, index, sub, namedSub(QStringLiteral("%1.%2").arg(index, 0, 16).arg(sub))))
            return false;
    }
    return true;
}

bool addEntry(ObjectDataBase& db, quint16 index, quint8 sub, const QString& value, bool mappable = false)
{
    Sub s = namedSub(QStringLiteral("entry"), value);
    if (mappable)
        s.pdomapping = PDOMapping(PDOMapping::Optional);
    return db.addSubIndex(0, index, sub, s);
}

// Line 0: mapping objects 0x1600 and 0x1A00 with their entries, an orphan
// mapping row (0x1601 has no object row), and mapped and unmapped objects.
std::unique_ptr<ObjectDataBase> mappingFixture()
{
    auto db = newDatabase();
    if (!db)
        return db;
    // An entry's upper 16 bits name the mapped object and the next byte its sub-index: 0x60000208
    // points at 0x6000 sub-index 2. 0x1A00 is stored before 0x1600 on purpose for the tests that
    // expect key order.
    bool ok = addObject(*db, 0, 0x1A00, {}) && addEntry(*db, 0x1A00, 0, QStringLiteral("2"))
           && addEntry(*db, 0x1A00, 1, QStringLiteral("0x60000108")) && addEntry(*db, 0x1A00, 2, QStringLiteral("0x60000208"))
           && addEntry(*db, 0x1A00, 3, QStringLiteral("0x18000120"));
    // Sub-index 0 says 2 entries, yet an entry sits at sub-index 5. The look-up is expected to
    // find it all the same.
    ok = ok && addObject(*db, 0, 0x1600, {}) && addEntry(*db, 0x1600, 0, QStringLiteral("2"))
      && addEntry(*db, 0x1600, 1, QStringLiteral("1610678536"))  // 0x60010108 in decimal
      && addEntry(*db, 0x1600, 5, QStringLiteral("0xA0010120"));
    // Names 0x6000 sub-index 3, which no other entry does. If orphan mapping rows were counted,
    // the "unmapped sub-object" row would fail.
    ok = ok && addEntry(*db, 0x1601, 1, QStringLiteral("0x60000308"));  // no object row
    ok = ok && addObject(*db, 0, 0x1800, {}) && addEntry(*db, 0x1800, 1, QStringLiteral("0x180"), true);
    // Repeats the value held by 0x1A00 sub-index 2, so a look-up that failed to drop orphans would
    // return two pairs instead of one.
    ok = ok && addEntry(*db, 0x1A01, 1, QStringLiteral("0x60000208"));  // no object row
    ok = ok && addObject(*db, 0, 0x6000, {}) && addEntry(*db, 0x6000, 0, QStringLiteral("3"))
      && addEntry(*db, 0x6000, 1, QString(), true) && addEntry(*db, 0x6000, 2, QString(), true)
      && addEntry(*db, 0x6000, 3, QString());
    ok = ok && addObject(*db, 0, 0xA001, {}) && addEntry(*db, 0xA001, 1, QString(), true);
    ok = ok && addEntry(*db, 0x7000, 1, QString(), true);  // mappable, but no object
    // The move has to be spelled out: the operand of a conditional expression is not moved
    // implicitly on return, and a unique_ptr cannot be copied. On failure the partly filled
    // database is destroyed and callers see null.
    return ok ? std::move(db) : nullptr;
}

} // namespace

// Qt Test runs the private slots in declaration order, calling each test once per row of its
// "_data" slot where there is one. Tests build their own databases, so no rows carry over from one
// to the next and a test can be run alone.
class tst_DatabaseObjectQueries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void copyIndex_data();
    void copyIndex();
    void failedCopyKeepsTarget();
    void copyIndexFrom_data();
    void copyIndexFrom();
    void copySubIndex_data();
    void copySubIndex();
    void copyBuffer();
    void metaDataClipboard();

    void mappingEntries_data();
    void mappingEntries();
    void mappableSubIndices();

    void nextFreeIndex_data();
    void nextFreeIndex();
    void nextFreeSubIndex_data();
    void nextFreeSubIndex();

    void indicesWhere_data();
    void indicesWhere();
    void subIndicesWhere_data();
    void subIndicesWhere();

    void lineObjects();
    void lineObjectNames();

private:
    // Deleted with its contents when the test object is destroyed. Only copyBuffer() writes a file
    // into it.
    QTemporaryDir mDir;
};

void tst_DatabaseObjectQueries::initTestCase()
{
    // Redirects the standard paths to test locations, so that settings or data files of the real
    // user are not touched. It has to come before anything asks for such a path.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(mDir.isValid());
}

// Each row gives the copy's return value, the state of the target afterwards and the exact
// sequence of change notices. Rows with an empty notice list are those where the copy must leave
// the database as it was.
void tst_DatabaseObjectQueries::copyIndex_data()
{
    using Changes = QList<ObjectDataBase::ChangeSet>;
    QTest::addColumn<quint16>("source");
    QTest::addColumn<quint16>("target");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QList<quint8>>("targetSubs");
    QTest::addColumn<QString>("targetName");
    QTest::addColumn<Changes>("notices");

    const QList<quint8> sixSubs = {0, 1, 2, 3, 4, 5};
    // The target starts with six sub-objects and the source has three, so 3, 4 and 5 must
    // disappear: a copy replaces and does not merge. The removal notice precedes the change
    // notices, and the sub-objects follow in ascending order.
    QTest::newRow("onto an existing object")
        << quint16(0x2000) << quint16(0x2100) << true << QList<quint8>{0, 1, 2} << "source"
        << Changes{change(ObjectDataBase::IndexRemoved, 0, 0x2100), change(ObjectDataBase::IndexChanged, 0, 0x2100),
                   change(ObjectDataBase::SubIndexChanged, 0, 0x2100, 0),
                   change(ObjectDataBase::SubIndexChanged, 0, 0x2100, 1),
                   change(ObjectDataBase::SubIndexChanged, 0, 0x2100, 2)};
    // Succeeds without doing anything. Removing the target first, as for other copies, would
    // destroy the source here.
    QTest::newRow("onto itself") << quint16(0x2100) << quint16(0x2100) << true << sixSubs << "target" << Changes{};
    QTest::newRow("missing source") << quint16(0x2999) << quint16(0x2100) << false << sixSubs << "target" << Changes{};
    // The target still loses its six sub-objects, but no sub-object notices follow because nothing
    // is written in their place.
    QTest::newRow("source without sub-objects")
        << quint16(0x2200) << quint16(0x2100) << true << QList<quint8>{} << "empty"
        << Changes{change(ObjectDataBase::IndexRemoved, 0, 0x2100), change(ObjectDataBase::IndexChanged, 0, 0x2100)};
}

void tst_DatabaseObjectQueries::copyIndex()
{
    using Changes = QList<ObjectDataBase::ChangeSet>;
    QFETCH(quint16, source);
    QFETCH(quint16, target);
    QFETCH(bool, result);
    QFETCH(QList<quint8>, targetSubs);
    QFETCH(QString, targetName);
    QFETCH(Changes, notices);

    auto db = newDatabase();
    QVERIFY(db);
    QVERIFY(addObject(*db, 0, 0x2000, {0, 1, 2}, QStringLiteral("source")));
    QVERIFY(addObject(*db, 0, 0x2100, {0, 1, 2, 3, 4, 5}, QStringLiteral("target")));
    QVERIFY(addObject(*db, 0, 0x2200, {}, QStringLiteral("empty")));
    // 8448 and 8192 are 0x2100 and 0x2000 in decimal, so the row links the copy target with the
    // source object.
    QVERIFY(db->executeSql(QStringLiteral("insert into Connections values(0, 8448, 1, 1, 8192, 1, 0)")));

    // Created after the set-up, so that only notices caused by the copy are recorded.
    QSignalSpy spy(db.get(), &ObjectDataBase::updateNotify);
    QCOMPARE(db->copyIndex(0, source, 0, target), result);
    QCOMPARE(changes(spy), notices);
    QCOMPARE(db->getSubIndices(0, target, 0), targetSubs);
    QCOMPARE(db->getIndexName(0, target), targetName);
    if (!targetSubs.isEmpty()) {
        // Sub-object names carry the index they were created under. After a real copy, sub-index 1
        // of 0x2100 is therefore still called "2000.1", while an untouched target shows "2100.1".
        const quint16 origin = targetName == "source" ? 0x2000 : 0x2100;
        QCOMPARE(db->getSubIndexName(0, target, 1, false), QStringLiteral("%1.1").arg(origin, 0, 16));
    }
    // The target's connections go with it; the source stays untouched.
    QVERIFY(db->executeSql(QStringLiteral("select count(*) from Connections")));
    // The result text has a blank after the value, hence "1 " or "0 ". An empty notice list means
    // that nothing was replaced, so the connection must still be there.
    QCOMPARE(db->mSqlResult.value(0), QStringLiteral("%1 ").arg(notices.isEmpty() ? 1 : 0));
    QCOMPARE(db->getSubIndices(0, 0x2000, 0), (QList<quint8>{0, 1, 2}));
}

void tst_DatabaseObjectQueries::failedCopyKeepsTarget()
{
    auto db = newDatabase();
    QVERIFY(db);
    QVERIFY(addObject(*db, 0, 0x2000, {0, 1}, QStringLiteral("source")));
    // Line 9 has an object table and a sub-object table that lacks columns:
    // its rows can be deleted, but the copied sub-objects cannot be written.
    QVERIFY(db->executeSql(QStringLiteral("create table Objects9 (objectindex integer primary key, name integer, "
                                          "datatype integer not null, objecttype integer not null, description "
                                          "integer, category integer, device_class integer, fwsupported integer, "
                                          "metadata blob)")));
    QVERIFY(db->executeSql(QStringLiteral("create table SubObjects9 (objectindex integer not null, subindex integer "
                                          "not null, name integer, datatype integer not null, accesstype text not null)")));
    // A default Index reads back as "unnamed object", which tells the old target apart from a
    // copied "source" or "other".
    QVERIFY(db->addIndex(9, 0x2000, Index()));
    // Inserted with plain SQL because this table has only the columns listed above. Sub-index 7
    // exists in neither source, so finding it later proves that the old rows were kept.
    QVERIFY(db->executeSql(QStringLiteral("insert into SubObjects9 values(8192, 7, 0, 5, 'ro')")));

    QSignalSpy spy(db.get(), &ObjectDataBase::updateNotify);
    // The target's own rows must come back even though the failure occurs only when the
    // sub-objects are written. Object row and sub-object rows have to change together or not at
    // all.
    QVERIFY(!db->copyIndex(0, 0x2000, 9, 0x2000));
    // Notices for work that was undone would make listeners refresh for a change that never took
    // place.
    QCOMPARE(spy.count(), 0);
    QCOMPARE(db->getIndexName(9, 0x2000), QStringLiteral("unnamed object"));
    QCOMPARE(db->getSubIndices(9, 0x2000, 0), QList<quint8>{7});

    ObjectDataBase other;
    QVERIFY(other.createNewDataBase());
    QVERIFY(addObject(other, 0, 0x2000, {0}, QStringLiteral("other")));
    // The copy from a second database must keep the same all-or-nothing rule as the copy between
    // lines.
    QVERIFY(!db->copyIndexFrom(&other, 0, 0x2000, 9, 0x2000, true));
    QCOMPARE(db->getIndexName(9, 0x2000), QStringLiteral("unnamed object"));
    QCOMPARE(db->getSubIndices(9, 0x2000, 0), QList<quint8>{7});
}

// The source is given as a keyword, since the databases exist only once the test function runs;
// copyIndexFrom() turns the keyword into a call.
void tst_DatabaseObjectQueries::copyIndexFrom_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("withSubs");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("targetName");
    QTest::addColumn<QList<quint8>>("targetSubs");

    QTest::newRow("other database with sub-objects") << "other" << true << true << "other" << QList<quint8>{0, 3};
    // Leaving out the sub-objects does not preserve the target's own: 0, 1 and 2 are removed and
    // the object ends up with none.
    QTest::newRow("other database, object only") << "other" << false << true << "other" << QList<quint8>{};
    QTest::newRow("null source") << "null" << true << false << "target" << QList<quint8>{0, 1, 2};
    QTest::newRow("missing source object") << "missing" << true << false << "target" << QList<quint8>{0, 1, 2};
    QTest::newRow("onto itself") << "self" << true << true << "target" << QList<quint8>{0, 1, 2};
}

void tst_DatabaseObjectQueries::copyIndexFrom()
{
    QFETCH(QString, source);
    QFETCH(bool, withSubs);
    QFETCH(bool, result);
    QFETCH(QString, targetName);
    QFETCH(QList<quint8>, targetSubs);

    auto db = newDatabase();
    auto other = newDatabase();
    QVERIFY(db && other);
    QVERIFY(addObject(*db, 0, 0x2000, {0, 1, 2}, QStringLiteral("target")));
    QVERIFY(addObject(*db, 0, 0x2001, {0}, QStringLiteral("neighbour")));
    QVERIFY(other->addNode(3, ObjectDataBase::NODE_DATA_T()));
    QVERIFY(addObject(*other, 3, 0x3000, {0, 3}, QStringLiteral("other")));

    // Stays false if a row uses a keyword that no branch handles, so a mistyped keyword fails any
    // row that expects success.
    bool ok = false;
    if (source == "other")
        ok = db->copyIndexFrom(other.get(), 3, 0x3000, 0, 0x2000, withSubs);
    else if (source == "null")
        ok = db->copyIndexFrom(nullptr, 3, 0x3000, 0, 0x2000, withSubs);
    else if (source == "missing")
        ok = db->copyIndexFrom(other.get(), 3, 0x3001, 0, 0x2000, withSubs);
    else if (source == "self")
        ok = db->copyIndexFrom(db.get(), 0, 0x2000, 0, 0x2000, withSubs);
    QCOMPARE(ok, result);
    QCOMPARE(db->getIndexName(0, 0x2000), targetName);
    QCOMPARE(db->getSubIndices(0, 0x2000, 0), targetSubs);
    // Works for either origin: a copied last sub-object is "3000.3" and an untouched one "2000.2",
    // and both end in their own number.
    if (!targetSubs.isEmpty())
        QVERIFY(db->getSubIndexName(0, 0x2000, targetSubs.last(), false).endsWith(QString::number(targetSubs.last())));
    QCOMPARE(db->getSubIndices(0, 0x2001, 0), QList<quint8>{0});
}

// The target is sub-index 2 of 0x2000 in each row, and its name afterwards shows which sub-object
// it holds. "2000.2" means it was left alone, as it must be when source sub-index 9 does not
// exist.
void tst_DatabaseObjectQueries::copySubIndex_data()
{
    QTest::addColumn<bool>("fromOther");
    QTest::addColumn<quint8>("srcSub");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("nameAtTwo");

    QTest::newRow("within the object") << false << quint8(1) << true << "2000.1";
    QTest::newRow("missing source sub-object") << false << quint8(9) << false << "2000.2";
    QTest::newRow("from another database") << true << quint8(0) << true << "3000.0";
    QTest::newRow("missing sub-object in another database") << true << quint8(9) << false << "2000.2";
}

void tst_DatabaseObjectQueries::copySubIndex()
{
    QFETCH(bool, fromOther);
    QFETCH(quint8, srcSub);
    QFETCH(bool, result);
    QFETCH(QString, nameAtTwo);

    auto db = newDatabase();
    auto other = newDatabase();
    QVERIFY(db && other);
    QVERIFY(addObject(*db, 0, 0x2000, {0, 1, 2}));
    QVERIFY(addObject(*other, 0, 0x3000, {0}));
    const bool ok = fromOther ? db->copySubIndexFrom(other.get(), 0, 0x3000, srcSub, 0, 0x2000, 2)
                              : db->copySubIndex(0, 0x2000, srcSub, 2);
    QCOMPARE(ok, result);
    QCOMPARE(db->getSubIndexName(0, 0x2000, 2, false), nameAtTwo);
    // Sub-index 2 exists beforehand, so a successful copy overwrites it and the set of sub-indices
    // does not change.
    QCOMPARE(db->getSubIndices(0, 0x2000, 0), (QList<quint8>{0, 1, 2}));
}

void tst_DatabaseObjectQueries::copyBuffer()
{
    const QString path = mDir.filePath(QStringLiteral("buffer.pxap"));
    auto db = newDatabase();
    QVERIFY(db);
    Index object = fullIndex();
    QVERIFY(db->addIndex(0, 0x2000, object));
    QVERIFY(db->addSubIndex(0, 0x2000, 0, fullSub()));
    QVERIFY(addObject(*db, 0, 0x2001, {0, 1, 2, 3}, QStringLiteral("existing")));

    Index copied;
    // With nothing copied yet, pasting and reading the buffer both report failure.
    QVERIFY(!db->pasteIndex(0, 0x2100));
    QVERIFY(!db->getCopiedIndexData(copied));
    QVERIFY(!db->copyIndexToBuffer(0, 0x2999));

    db->setWriteNotification(true);
    // This local hides the changes() helper used in copyIndex(), so the helper cannot be called by
    // its plain name in this function.
    QSignalSpy changes(db.get(), &ObjectDataBase::updateNotify);
    QSignalSpy writes(db.get(), &ObjectDataBase::databaseWriteExecuted);
    QVERIFY(db->copyIndexToBuffer(0, 0x2000));
    QCOMPARE(changes.count() + writes.count(), 0);  // no change of the project, no undo step
    QVERIFY(!db->copyIndexToBuffer(0, 0x2999));  // a failed copy keeps the buffer
    QVERIFY(db->getCopiedIndexData(copied));
    QVERIFY(indexDifference(copied, object).isEmpty());

    // The first target is new and the second exists with sub-indices 0 to 3. Pasting twice shows
    // that a paste does not use up the buffer, and the lone sub-index 0 afterwards shows that the
    // old sub-objects are replaced.
    for (quint16 target : {quint16(0x2100), quint16(0x2001)}) {
        QVERIFY(db->pasteIndex(0, target));
        Index pasted;
        QVERIFY(db->getIndexData(0, target, pasted));
        QVERIFY(indexDifference(pasted, object).isEmpty());
        QCOMPARE(db->getSubIndices(0, target, 0), QList<quint8>{0});
        Sub sub;
        QVERIFY(db->getSubIndexData(0, target, 0, sub));
        QVERIFY(subDifference(sub, fullSub()).isEmpty());
    }

    // Saving ends the life of the buffer: the next paste fails in the open database, and the file
    // opened afterwards offers nothing to paste either.
    QVERIFY(db->saveDatabase(path));
    QVERIFY(!db->pasteIndex(0, 0x2200));
    ObjectDataBase reopened;
    QVERIFY(reopened.openDataBase(path, true));
    QVERIFY(!reopened.pasteIndex(0, 0x2200));
    QVERIFY(!reopened.existsIndex(0, 0x2200));
}

void tst_DatabaseObjectQueries::metaDataClipboard()
{
    // No database is created or opened, because the metadata clipboard works on the bare object.
    // It starts as two empty strings and holds one pair, so the second copy replaces the first.
    ObjectDataBase db;
    QCOMPARE(db.getCopiedMetaDataEntry(), qMakePair(QString(), QString()));
    db.copyMetaDataEntry(QStringLiteral("eds_define"), QStringLiteral("A"));
    db.copyMetaDataEntry(QStringLiteral("key"), QStringLiteral("value"));
    QCOMPARE(db.getCopiedMetaDataEntry(), qMakePair(QStringLiteral("key"), QStringLiteral("value")));
}

void tst_DatabaseObjectQueries::mappingEntries_data()
{
    QTest::addColumn<quint16>("index");
    QTest::addColumn<quint8>("sub");
    QTest::addColumn<Pairs>("entries");
    QTest::addColumn<bool>("mapped");

    QTest::newRow("transmit entry 1") << quint16(0x6000) << quint8(1) << Pairs{{0x1A00, 1}} << true;
    QTest::newRow("transmit entry 2") << quint16(0x6000) << quint8(2) << Pairs{{0x1A00, 2}} << true;
    // The only entry naming this sub-object belongs to 0x1601, which has no object row.
    QTest::newRow("unmapped sub-object") << quint16(0x6000) << quint8(3) << Pairs{} << false;
    // The stored text is 1610678536, which equals 0x60010108 and so gives 0x6001 sub-index 1.
    // Entry texts must be parsed as numbers; comparing them with a hex string would miss this one.
    QTest::newRow("decimal entry text") << quint16(0x6001) << quint8(1) << Pairs{{0x1600, 1}} << true;
    QTest::newRow("receive entry beyond the count") << quint16(0xA001) << quint8(1) << Pairs{{0x1600, 5}} << true;
    // 0x1A00 sub-index 3 holds 0x18000120, so the entry is found, yet isPDOMapped() answers false.
    // The two calls can therefore disagree.
    QTest::newRow("communication object never counts as mapped")
        << quint16(0x1800) << quint8(1) << Pairs{{0x1A00, 3}} << false;
    // The count "2" read as an entry would give 2 >> 8 = 0, that is object 0 sub-index 0. Looking
    // up that pair must find nothing.
    QTest::newRow("count sub-index is no entry") << quint16(0x0000) << quint8(0) << Pairs{} << false;
}

void tst_DatabaseObjectQueries::mappingEntries()
{
    QFETCH(quint16, index);
    QFETCH(quint8, sub);
    QFETCH(Pairs, entries);
    QFETCH(bool, mapped);

    auto db = mappingFixture();
    QVERIFY(db);
    QCOMPARE(db->getMappingEntries(0, index, sub), entries);
    QCOMPARE(db->isPDOMapped(0, index, sub), mapped);
}

void tst_DatabaseObjectQueries::mappableSubIndices()
{
    auto db = mappingFixture();
    QVERIFY(db);
    // Missing on purpose are 0x6000 sub-index 3, which is not mappable, and 0x7000 sub-index 1,
    // which is mappable but has no object row.
    QCOMPARE(db->getMappableSubIndices(0, 0x1000), (Pairs{{0x1800, 1}, {0x6000, 1}, {0x6000, 2}, {0xA001, 1}}));
    // The second argument is a lower bound for the index, so both 0x6000 pairs drop out.
    QCOMPARE(db->getMappableSubIndices(0, 0x6001), (Pairs{{0xA001, 1}}));

    auto only = newDatabase();
    QVERIFY(only);
    QVERIFY(addEntry(*only, 0x2000, 1, QString(), true));
    QVERIFY(only->getMappableSubIndices(0, 0x1000).isEmpty());
}

void tst_DatabaseObjectQueries::nextFreeIndex_data()
{
    QTest::addColumn<QList<quint16>>("used");
    QTest::addColumn<quint16>("start");
    QTest::addColumn<quint16>("expected");
    QTest::addColumn<bool>("found");

    const QList<quint16> used = {0x2000, 0x2001, 0x2003};
    QTest::newRow("after a run") << used << quint16(0x2000) << quint16(0x2002) << true;
    // A free start is itself the answer here, unlike in getNextFreeSubIndex().
    QTest::newRow("start is free") << used << quint16(0x2002) << quint16(0x2002) << true;
    QTest::newRow("after a single object") << used << quint16(0x2003) << quint16(0x2004) << true;
    QTest::newRow("last index free") << QList<quint16>{0xFFFD, 0xFFFE} << quint16(0xFFFD) << quint16(0xFFFF) << true;
    // The search does not wrap round to lower indices. It returns 0 and clears the flag, so
    // callers must check the flag before using the index.
    QTest::newRow("nothing free up to 0xFFFF") << QList<quint16>{0xFFFE, 0xFFFF} << quint16(0xFFFE) << quint16(0) << false;
}

void tst_DatabaseObjectQueries::nextFreeIndex()
{
    QFETCH(QList<quint16>, used);
    QFETCH(quint16, start);
    QFETCH(quint16, expected);
    QFETCH(bool, found);

    auto db = newDatabase();
    QVERIFY(db);
    for (quint16 index : used)
        QVERIFY(db->addIndex(0, index, Index()));
    // Starts as the opposite of the expected value, so a call that never sets the flag fails the
    // test.
    bool ok = !found;
    QCOMPARE(db->getNextFreeIndex(0, start, &ok), expected);
    QCOMPARE(ok, found);
}

void tst_DatabaseObjectQueries::nextFreeSubIndex_data()
{
    QTest::addColumn<QList<quint8>>("subs");
    QTest::addColumn<quint8>("start");
    QTest::addColumn<quint8>("expected");

    const QList<quint8> subs = {0, 1, 2, 5};
    QTest::newRow("after a run") << subs << quint8(1) << quint8(3);
    QTest::newRow("after the last") << subs << quint8(5) << quint8(6);
    // Sub-index 3 is free, yet the result is 6: the search goes to the first used sub-index from
    // the start on, here 5, and returns the gap after it.
    QTest::newRow("free start is not the answer") << subs << quint8(3) << quint8(6);
    // With no used sub-index from 6 upwards there is nothing to follow, and the result is 255. The
    // same value comes back when all 256 are taken, so 255 also stands for "none found".
    QTest::newRow("beyond the last") << subs << quint8(6) << quint8(255);
    QList<quint8> all;
    // The counter is an int because a quint8 would wrap from 255 to 0 and the loop would never
    // end.
    for (int s = 0; s < 256; ++s)
        all.append(quint8(s));
    QTest::newRow("all present") << all << quint8(0) << quint8(255);
}

void tst_DatabaseObjectQueries::nextFreeSubIndex()
{
    QFETCH(QList<quint8>, subs);
    QFETCH(quint8, start);
    QFETCH(quint8, expected);

    auto db = newDatabase();
    QVERIFY(db);
    QVERIFY(db->addIndex(0, 0x2000, Index()));
    QList<ObjectDataBase::SubEntry> entries;
    for (quint8 sub : subs)
        entries.append({0, 0x2000, sub, Sub()});
    QVERIFY(db->addSubIndices(entries));
    QCOMPARE(db->getNextFreeSubIndex(0, 0x2000, start), expected);
}

void tst_DatabaseObjectQueries::indicesWhere_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QList<quint16>>("expected");

    // "@ebc" is a placeholder: the column stores a string id, which is known only after the test
    // has added its objects.
    QTest::newRow("device class id") << "device_class" << "@ebc" << QList<quint16>{0x2000, 0x2002};
    QTest::newRow("column in other case") << "DataType" << "9" << QList<quint16>{0x2001};
    QTest::newRow("hexadecimal value") << "datatype" << "0x9" << QList<quint16>{0x2001};
    QTest::newRow("unknown column") << "nosuchcolumn" << "1" << QList<quint16>{};
    // Evaluated as SQL this condition would be true for all three objects. The empty result shows
    // that a column has to be a plain known name.
    QTest::newRow("expression as column") << "1=1 or objectindex" << "1" << QList<quint16>{};
    QTest::newRow("expression as value") << "datatype" << "5 or 1=1" << QList<quint16>{};
    // The literal 1 is accepted as a column and compares equal to the value 1 for each object,
    // which gives a way to ask for all of them.
    QTest::newRow("constant column") << "1" << "1" << QList<quint16>{0x2000, 0x2001, 0x2002};
}

void tst_DatabaseObjectQueries::indicesWhere()
{
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QList<quint16>, expected);

    auto db = newDatabase();
    QVERIFY(db);
    Index object;
    object.device_class = QStringLiteral("ebc");
    QVERIFY(db->addIndex(0, 0x2000, object));
    // 0x2002 is added before 0x2001, so the ascending result of the constant column does not
    // merely repeat the order of insertion.
    QVERIFY(db->addIndex(0, 0x2002, object));
    object.device_class = QStringLiteral("bat");
    object.datatype = 9;
    QVERIFY(db->addIndex(0, 0x2001, object));
    if (value == "@ebc")
        value = QString::number(db->getStringId(QStringLiteral("ebc")));
    QCOMPARE(db->getIndicesWhere(0, column, value), expected);
    // The look-up must leave the table as it was, whatever text it was given.
    QVERIFY(db->existsIndex(0, 0x2000));
}

void tst_DatabaseObjectQueries::subIndicesWhere_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<Pairs>("expected");

    QTest::newRow("every sub-object of existing objects")
        << "1" << "1" << Pairs{{0x2000, 0}, {0x2000, 1}, {0x2000, 2}, {0x2001, 0}};
    QTest::newRow("implementation number") << "implementation" << "2" << Pairs{{0x2000, 1}, {0x2001, 0}};
    // The apostrophe would end an SQL text literal early, so this row matches only if the value
    // reaches the query intact.
    QTest::newRow("text value") << "varname" << "it's" << Pairs{{0x2000, 2}};
    QTest::newRow("unknown column") << "nosuch" << "1" << Pairs{};
    QTest::newRow("expression as value") << "implementation" << "0 or 1=1" << Pairs{};
}

void tst_DatabaseObjectQueries::subIndicesWhere()
{
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(Pairs, expected);

    auto db = newDatabase();
    QVERIFY(db);
    QVERIFY(db->addIndex(0, 0x2001, Index()));
    QVERIFY(db->addIndex(0, 0x2000, Index()));
    // One record is reused and changed between the inserts. The order matters: implementation 2
    // applies to the next three rows and is reset before varname is set, so that each condition
    // selects its own rows.
    Sub sub;
    QVERIFY(db->addSubIndex(0, 0x2000, 0, sub));
    sub.implementation = 2;
    QVERIFY(db->addSubIndex(0, 0x2001, 0, sub));
    QVERIFY(db->addSubIndex(0, 0x2000, 1, sub));
    QVERIFY(db->addSubIndex(0, 0x3000, 1, sub));  // no object row
    sub.implementation = 0;
    sub.varname = QStringLiteral("it's");
    QVERIFY(db->addSubIndex(0, 0x2000, 2, sub));
    QCOMPARE(db->getSubIndicesWhere(0, column, value), expected);
}

// The whole-line read: objects and sub-objects in key order with their
// records, orphan sub-object rows dropped, a line without tables empty.
void tst_DatabaseObjectQueries::lineObjects()
{
    auto db = mappingFixture();
    QVERIFY(db);
    QList<ObjectDataBase::LineObject> objects;
    QVERIFY(db->getLineObjects(0, objects));

    QStringList seen;
    for (const ObjectDataBase::LineObject& object : objects) {
        QStringList subs;
        for (const auto& sub : object.subs) {
            subs << QString::number(sub.first);
            Sub single;
            QVERIFY(db->getSubIndexData(0, object.index, sub.first, single));
            // The bulk read must yield the same full record as reading the sub-object on its own.
            QVERIFY(single == sub.second);
        }
        Index data;
        QVERIFY(db->getIndexData(0, object.index, data));
        QCOMPARE(object.data.name, data.name);
        seen << QStringLiteral("%1:%2").arg(object.index, 0, 16).arg(subs.join(QLatin1Char(',')));
    }
    // 0x1601, 0x1A01 and 0x7000 are absent because they have sub-object rows only.
    QCOMPARE(seen, QStringList({ "1600:0,1,5", "1800:1", "1a00:0,1,2,3", "6000:0,1,2,3", "a001:1" }));

    QVERIFY(db->getLineObjects(7, objects));
    QVERIFY(objects.isEmpty());
}

void tst_DatabaseObjectQueries::lineObjectNames()
{
    // The fixture's sub-object rows are not stored in key order (0x1a00's
    // come first) and two have no object row.
    auto db = mappingFixture();
    QVERIFY(db);
    Sub denoted = namedSub(QStringLiteral("entry"), QStringLiteral("0x60000108"));
    denoted.denotation = QStringLiteral("First mapped");
    // Replaces the fixture's entry under the same key and keeps its value. Only the denotation is
    // new, so the display name can be told from the plain name "entry".
    QVERIFY(db->addSubIndex(0, 0x1A00, 1, denoted));
    Index profile;
    // addIndex() writes the whole record, so the stored one is read first; otherwise the object's
    // name would be lost along with the change of device class.
    QVERIFY(db->getIndexData(0, 0x6000, profile));
    profile.device_class = QStringLiteral("bat");
    QVERIFY(db->addIndex(0, 0x6000, profile));

    QList<ObjectDataBase::ObjectName> objects;
    QList<ObjectDataBase::SubObjectName> subs;
    QVERIFY(db->getLineObjectNames(0, objects, subs));
    QStringList seen;
    int next = 0;
    for (const ObjectDataBase::ObjectName& object : objects) {
        Index data;
        QVERIFY(db->getIndexData(0, object.index, data));
        QCOMPARE(object.name, data.name);
        QCOMPARE(object.deviceClass, data.device_class);
        // All sub-objects share one flat list, and each object owns the range that starts at
        // firstSub. The ranges must join without gap or overlap: 0x1600 takes 0 to 2, 0x1800 takes
        // 3 and 0x1A00 takes 4 to 7.
        QCOMPARE(object.firstSub, next);
        next += object.subCount;
        QStringList names;
        QList<quint8> numbers;
        for (int i = object.firstSub; i < object.firstSub + object.subCount; ++i) {
            numbers << subs.at(i).subIndex;
            QCOMPARE(subs.at(i).name, db->getSubIndexName(0, object.index, subs.at(i).subIndex, true));
            names << QString::number(subs.at(i).subIndex);
        }
        QCOMPARE(numbers, db->getSubIndices(0, object.index, 0));
        seen << QStringLiteral("%1:%2").arg(object.index, 0, 16).arg(names.join(QLatin1Char(',')));
    }
    // The last range ends exactly at the end of the list, at 13, so no orphan sub-object was left
    // in it.
    QCOMPARE(next, subs.size());
    QCOMPARE(seen, QStringList({ "1600:0,1,5", "1800:1", "1a00:0,1,2,3", "6000:0,1,2,3", "a001:1" }));
    // objects.at(2) is 0x1A00 with firstSub 4, so this reads position 5, its sub-index 1. The
    // denotation takes precedence over the name, and the next entry, which has none, falls back to
    // "entry".
    QCOMPARE(subs.at(objects.at(2).firstSub + 1).name, QStringLiteral("First mapped"));
    QCOMPARE(subs.at(objects.at(2).firstSub + 2).name, QStringLiteral("entry"));
    QCOMPARE(objects.at(3).deviceClass, QStringLiteral("bat"));

    QVERIFY(db->getLineObjectNames(7, objects, subs));
    QVERIFY(objects.isEmpty());
    QVERIFY(subs.isEmpty());
}

// Creates a QCoreApplication only, so the tests run without a display. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_DatabaseObjectQueries)
#include "tst_database_objects_queries.moc"
