// Object and sub-object records, their rows, metadata blobs and the caches.

#include "databaseobjectshelpers.h"

#include <QDataStream>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <functional>

using namespace objecttest;

namespace {

// One row of the equality table. apply changes a single aspect of a copied record, and staysEqual
// says whether operator== must still call the copy equal to the original afterwards.
struct SubMutation
{
    const char* name;
    std::function<void(Sub&)> apply;
    bool staysEqual;
};

// The list is built once and shared by the data function and the test, so a test row needs to
// carry only a position in it and no std::function has to travel through the QTest columns.
const QList<SubMutation>& subMutations()
{
    // A row expecting inequality works only if its value differs from what fullSub() holds. Flags
    // are toggled and so always differ, but fixed values such as datatype 6 or size 4 must be kept
    // different from that record. Rows ending in true pin down what the comparison leaves out:
    // allowedaccesstypes, denotation, managedbytql, signalid and the spacing inside varname.
    static const QList<SubMutation> list = {
        {"name", [](Sub& s) { s.name += QLatin1Char('x'); }, false},
        {"datatype", [](Sub& s) { s.datatype = 6; }, false},
        {"accesstype", [](Sub& s) { s.accesstype = QStringLiteral("rw"); }, false},
        {"defaultvalue", [](Sub& s) { s.defaultvalue = QStringLiteral("1"); }, false},
        {"currentvalue", [](Sub& s) { s.currentvalue = QStringLiteral("1"); }, false},
        {"pdomapping 1 vs 2", [](Sub& s) { s.pdomapping = PDOMapping(PDOMapping::Default); }, false},
        {"lowlimit", [](Sub& s) { s.lowlimit = QStringLiteral("1"); }, false},
        {"uplimit", [](Sub& s) { s.uplimit = QStringLiteral("1"); }, false},
        {"size", [](Sub& s) { s.size = 4; }, false},
        {"defaultineds", [](Sub& s) { s.defaultineds = !s.defaultineds; }, false},
        {"limitineds", [](Sub& s) { s.limitineds = !s.limitineds; }, false},
        {"refuseread", [](Sub& s) { s.refuseread = !s.refuseread; }, false},
        {"refusewrite", [](Sub& s) { s.refusewrite = !s.refusewrite; }, false},
        {"implementation", [](Sub& s) { s.implementation = 2; }, false},
        {"sharedlines", [](Sub& s) { s.sharedlines = !s.sharedlines; }, false},
        {"description", [](Sub& s) { s.description = QStringLiteral("d"); }, false},
        {"varname", [](Sub& s) { s.varname = QStringLiteral("other"); }, false},
        {"varname white space only", [](Sub& s) { s.varname = QStringLiteral("  my \t var "); }, true},
        {"category", [](Sub& s) { s.category = CANopen::Mandatory; }, false},
        {"writedefaulttoeds", [](Sub& s) { s.writedefaulttoeds = 0; }, false},
        {"changedbyuser", [](Sub& s) { s.changedbyuser = !s.changedbyuser; }, false},
        {"wizardsource", [](Sub& s) { s.wizardsource = 1; }, false},
        {"nvstorage", [](Sub& s) { s.nvstorage = !s.nvstorage; }, false},
        {"dcfcomponent", [](Sub& s) { s.dcfcomponent = !s.dcfcomponent; }, false},
        {"cyclicread", [](Sub& s) { s.cyclicread = !s.cyclicread; }, false},
        {"metadata value", [](Sub& s) { s.metadata.insert(QStringLiteral("k"), QStringLiteral("other")); }, false},
        {"allowedaccesstypes ignored", [](Sub& s) { s.allowedaccesstypes = QStringLiteral("ro"); }, true},
        {"denotation ignored", [](Sub& s) { s.denotation = QStringLiteral("other"); }, true},
        {"managedbytql ignored", [](Sub& s) { s.managedbytql = !s.managedbytql; }, true},
        {"signalid ignored", [](Sub& s) { s.signalid = 99; }, true},
    };
    return list;
}

// Re-reads a sub-object past both caches.
bool uncachedSub(ObjectDataBase& db, quint8 line, quint16 index, quint8 sub, Sub& out, QString& name)
{
    // Records and display names are cached separately, so both caches are emptied before anything
    // is read. From here on the answers come from the rows, for every sub-object and not just the
    // one asked for.
    db.clearSubCache();
    db.clearSubDenotationCache();
    name = db.getSubIndexName(line, index, sub, true);
    // The result tells whether the row exists. For a missing row, out keeps the values the caller
    // gave it.
    return db.getSubIndexData(line, index, sub, out);
}

} // namespace

// Each test that needs rows builds its own database through newDatabase(), so no rows carry over
// between tests or between data rows. Tests driven by an operation column pick the call to make by
// comparing that text in an if chain, so a new name in a _data function also needs its own branch
// in the test. Expected results are mostly checked by reading records back and asking the
// difference helpers for an empty text.
class tst_DatabaseObjects : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void subIndexEquality_data();
    void subIndexEquality();

    void indexRoundTrip_data();
    void indexRoundTrip();
    void subIndexRoundTrip_data();
    void subIndexRoundTrip();
    void olderRowsReadWithDefaults();

    void indexMetadataUpdate_data();
    void indexMetadataUpdate();
    void metadataBlob_data();
    void metadataBlob();
    void metadataCollectors();

    void readersOfMissingRows();
    void writerNotifications_data();
    void writerNotifications();
    void blockedWritersRefuse_data();
    void blockedWritersRefuse();
    void addSubIndicesIsAllOrNothing_data();
    void addSubIndicesIsAllOrNothing();

    void cachesServeReads();
    void cachesFollowWrites_data();
    void cachesFollowWrites();
    void cacheFollowsWorkerThreadWrite();

private:
    // Lives as long as the test object and is deleted with it. The round-trip tests save here
    // under names made of a prefix and the data row's tag, which keeps their files apart.
    QTemporaryDir mDir;
};

void tst_DatabaseObjects::initTestCase()
{
    // Redirects the standard locations to test directories, so that a run does not touch the
    // user's real settings or data.
    QStandardPaths::setTestModeEnabled(true);
    // A failure in initTestCase makes Qt Test skip the remaining test functions, so none of them
    // runs without a usable directory.
    QVERIFY(mDir.isValid());
}

void tst_DatabaseObjects::subIndexEquality_data()
{
    QTest::addColumn<int>("mutation");
    for (int i = 0; i < subMutations().size(); ++i)
        QTest::newRow(subMutations().at(i).name) << i;
}

// Compares in both directions, because an operator== that looks at a field of only one operand
// could answer differently when the operands are swapped.
void tst_DatabaseObjects::subIndexEquality()
{
    QFETCH(int, mutation);
    const SubMutation& m = subMutations().at(mutation);
    Sub a = fullSub();
    // Fixed to this text so that the white space row, which sets "  my \t var ", differs from it
    // in spacing alone.
    a.varname = QStringLiteral("my var");
    Sub b = a;
    // Shows that the untouched copy is equal, so that any inequality found later comes from the
    // mutation.
    QVERIFY(a == b);
    m.apply(b);
    QCOMPARE(a == b, m.staysEqual);
    QCOMPARE(b == a, m.staysEqual);
}

void tst_DatabaseObjects::indexRoundTrip_data()
{
    QTest::addColumn<Index>("record");
    QTest::newRow("default") << Index();
    QTest::newRow("every field set") << fullIndex();
    // Keeps the other fields filled while the texts are empty, so an empty value that disturbed a
    // neighbouring column would show up.
    Index empty = fullIndex();
    empty.name.clear();
    empty.metadata.clear();
    QTest::newRow("empty texts") << empty;
}

// Checks the record twice: once from the database that wrote it and once from a second one opened
// on the saved file.
void tst_DatabaseObjects::indexRoundTrip()
{
    QFETCH(Index, record);
    // Spaces in the tag become underscores, so "every field set" is saved as
    // index_every_field_set.pxap.
    const QString path = mDir.filePath(QStringLiteral("index_%1.pxap").arg(QTest::currentDataTag()).replace(' ', '_'));
    {
        // The inner scope destroys the writing database before the file is opened again, so the
        // second read can rest only on what was saved.
        auto db = newDatabase();
        QVERIFY(db);
        QVERIFY(db->addIndex(0, 0x2000, record));
        Index read;
        // Seeds the output record with a key that none of the records contains, so that content
        // left over from before the read can be told apart from content that was stored.
        read.metadata.insert(QStringLiteral("stale"), QStringLiteral("x"));
        QVERIFY(db->getIndexData(0, 0x2000, read));
        QVERIFY2(indexDifference(record, read).isEmpty(), qPrintable(indexDifference(record, read)));
        QCOMPARE(db->getIndexName(0, 0x2000), record.name);
        QVERIFY(db->saveDatabase(path));
    }
    ObjectDataBase reopened;
    QVERIFY(reopened.openDataBase(path, true));
    Index read;
    QVERIFY(reopened.getIndexData(0, 0x2000, read));
    QVERIFY2(indexDifference(record, read).isEmpty(), qPrintable(indexDifference(record, read)));
}

void tst_DatabaseObjects::subIndexRoundTrip_data()
{
    QTest::addColumn<Sub>("record");
    QTest::newRow("default") << Sub();
    QTest::newRow("every field set") << fullSub();
    for (int bit = 0; bit < 4; ++bit)
        QTest::addRow("flag pattern %d", bit) << flagPattern(bit);
    // Value 2 has to come back as 2 and must not be folded into another mapping value on the way
    // through the column.
    Sub mapping = Sub();
    mapping.pdomapping = PDOMapping(PDOMapping::Default);
    QTest::newRow("pdomapping 2 stays 2") << mapping;
    Sub quotes = Sub();
    // Both texts must come back character for character: the doubled quote must not collapse into
    // a single one, and the text with the closing bracket must stay data and not end the statement
    // that stores it.
    quotes.defaultvalue = QStringLiteral("it's '' here");
    quotes.varname = QStringLiteral("a'); drop table Objects0; --");
    QTest::newRow("quotes and SQL in texts") << quotes;
}

void tst_DatabaseObjects::subIndexRoundTrip()
{
    QFETCH(Sub, record);
    const QString path = mDir.filePath(QStringLiteral("sub_%1.pxap").arg(QTest::currentDataTag()).replace(' ', '_'));
    {
        auto db = newDatabase();
        QVERIFY(db);
        QVERIFY(db->addIndex(0, 0x2000, Index()));
        QVERIFY(db->addSubIndex(0, 0x2000, 3, record));
        Sub read;
        QVERIFY(db->getSubIndexData(0, 0x2000, 3, read));
        QVERIFY2(subDifference(record, read).isEmpty(), qPrintable(subDifference(record, read)));
        // The getters for a single column must agree with the full record read just above.
        QCOMPARE(db->getSubIndexValue(0, 0x2000, 3), record.defaultvalue);
        QCOMPARE(db->getSubIndexDataType(0, 0x2000, 3), record.datatype);
        QVERIFY(db->existsIndex(0, 0x2000));
        QVERIFY(db->saveDatabase(path));
    }
    ObjectDataBase reopened;
    QVERIFY(reopened.openDataBase(path, true));
    Sub read;
    QVERIFY(reopened.getSubIndexData(0, 0x2000, 3, read));
    QVERIFY2(subDifference(record, read).isEmpty(), qPrintable(subDifference(record, read)));
    // With true, the name getter prefers the denotation and falls back to the name when there is
    // none. With false it gives the plain name here, because this database has not cached any
    // denotations; cachesServeReads shows how that changes once they are cached.
    QCOMPARE(reopened.getSubIndexName(0, 0x2000, 3, true), record.denotation.isEmpty() ? record.name : record.denotation);
    QCOMPARE(reopened.getSubIndexName(0, 0x2000, 3, false), record.name);
}

// Writes rows with raw SQL that leaves columns out, then checks what the reader supplies for them:
// empty texts, zero numbers, false flags and an empty metadata map.
void tst_DatabaseObjects::olderRowsReadWithDefaults()
{
    auto db = newDatabase();
    QVERIFY(db);
    // The name column holds the id of a text and not the text itself, so the id is fetched first
    // and put into the statement. Reading the record turns it back into "old".
    const int name = db->getStringId(QStringLiteral("old"));
    // 8192 is 0x2000 in decimal. No object row is written for it, which shows that a sub-object
    // can be read without one.
    QVERIFY(db->executeSql(QStringLiteral("insert into SubObjects0 (objectindex, subindex, name, datatype, accesstype, "
                                          "defaultvalue, pdomapping, defaultineds, implementation) "
                                          "values(8192, 1, %1, 6, 'rw', '5', 3, 1, 2)")
                               .arg(name)));
    // 257 does not fit the quint8 field. Its low eight bits are 1, the value expected at the end
    // of this test.
    QVERIFY(db->executeSql(QStringLiteral("insert into SubObjects0 (objectindex, subindex, datatype, accesstype, "
                                          "implementation, writedefaulttoeds) values(8192, 2, 5, 'ro', 0, 257)")));

    Sub read;
    QVERIFY(db->getSubIndexData(0, 0x2000, 1, read));
    QCOMPARE(read.name, QStringLiteral("old"));
    QCOMPARE(read.datatype, quint16(6));
    QCOMPARE(read.pdomapping, PDOMapping(PDOMapping::RPDO));
    QCOMPARE(read.implementation, quint8(2));
    QCOMPARE(read.writedefaulttoeds, quint8(0));
    QCOMPARE(read.lowlimit, QString());
    QCOMPARE(read.allowedaccesstypes, QString());
    QVERIFY(!read.cyclicread && !read.dcfcomponent && !read.changedbyuser && !read.sharedlines
            && !read.managedbytql && !read.nvstorage && !read.limitineds);
    QCOMPARE(read.wizardsource, quint16(0));
    QCOMPARE(read.signalid, 0u);
    QVERIFY(read.denotation.isEmpty());
    QVERIFY(read.metadata.isEmpty());

    // The record is reused on purpose: the first row left writedefaulttoeds at 0, so the 1 checked
    // next must come from the second row.
    QVERIFY(db->getSubIndexData(0, 0x2000, 2, read));
    QCOMPARE(read.writedefaulttoeds, quint8(1));
}

void tst_DatabaseObjects::indexMetadataUpdate_data()
{
    QTest::addColumn<bool>("withMap");
    QTest::newRow("update with empty map keeps stored metadata") << false;
    QTest::newRow("update with a map replaces it") << true;
}

// Adding an object that already exists updates it. An empty metadata map in that update means "not
// given" and leaves the stored map alone, so addIndex cannot be used to clear metadata; a filled
// map replaces the old one entirely instead of merging with it.
void tst_DatabaseObjects::indexMetadataUpdate()
{
    QFETCH(bool, withMap);
    auto db = newDatabase();
    QVERIFY(db);
    Index first;
    first.metadata = {{QStringLiteral("eds_define"), QStringLiteral("A")}};
    QVERIFY(db->addIndex(0, 0x2000, first));

    Index second;
    second.name = QStringLiteral("renamed");
    if (withMap)
        second.metadata = {{QStringLiteral("x"), QStringLiteral("y")}};
    QVERIFY(db->addIndex(0, 0x2000, second));

    Index read;
    QVERIFY(db->getIndexData(0, 0x2000, read));
    QCOMPARE(read.name, QStringLiteral("renamed"));
    QCOMPARE(read.metadata, withMap ? second.metadata : first.metadata);
}

// Covers the two outcomes of decoding: NULL and an empty blob leave the caller's map as it was,
// while other column values replace it, with an empty map if they cannot be read completely.
void tst_DatabaseObjects::metadataBlob_data()
{
    using Map = QMap<QString, QString>;
    QTest::addColumn<QVariant>("column");
    QTest::addColumn<Map>("expected");

    const Map before = {{QStringLiteral("keep"), QStringLiteral("me")}};
    QByteArray two;
    {
        QDataStream s(&two, QIODevice::WriteOnly);
        // Fixes the stream format, so the bytes do not depend on the default of the Qt version in
        // use.
        s.setVersion(QDataStream::Qt_5_6);
        // Writes the same key twice, which a QMap could never produce, to test how the decoder
        // treats duplicates. The blob is 28 bytes long: a count of 4 bytes and four texts of 6
        // bytes each.
        s << quint32(2) << QStringLiteral("k") << QStringLiteral("1") << QStringLiteral("k") << QStringLiteral("2");
    }
    QTest::newRow("NULL leaves the map") << QVariant() << before;
    QTest::newRow("empty blob leaves the map") << QVariant(QByteArray()) << before;
    QTest::newRow("integer 0 is an empty map") << QVariant(0) << Map();
    // Cutting 28 bytes to 25 ends inside the length of the last text. The first entry, k = 1, is
    // still complete, yet the expected map is empty: a damaged blob yields nothing rather than a
    // part of its entries.
    QTest::newRow("entry cut short") << QVariant(two.left(two.size() - 3)) << Map();
    QTest::newRow("later key wins") << QVariant(two) << Map{{QStringLiteral("k"), QStringLiteral("2")}};
    QTest::newRow("written map") << QVariant(ObjectDataBase::encodeMetaData(fullIndex().metadata)) << fullIndex().metadata;
}

void tst_DatabaseObjects::metadataBlob()
{
    using Map = QMap<QString, QString>;
    QFETCH(QVariant, column);
    QFETCH(Map, expected);
    // Starts with an entry so that "left alone" and "emptied" give different results.
    Map map = {{QStringLiteral("keep"), QStringLiteral("me")}};
    ObjectDataBase::decodeMetaData(column, map);
    QCOMPARE(map, expected);

    // Layout: count, then key and value per entry in key order, UTF-16 big-endian.
    const QByteArray blob = ObjectDataBase::encodeMetaData({{QStringLiteral("b"), QStringLiteral("2")},
                                                            {QStringLiteral("a"), QStringLiteral("1")}});
    // The count takes 4 bytes, and each of the four one-letter texts takes a 4-byte length plus 2
    // bytes of UTF-16: 4 + 4 * 6 = 28.
    QCOMPARE(blob.size(), 28);
    QCOMPARE(blob.left(4), QByteArray::fromHex("00000002"));
    // The first key after the count is "a" (0x0061) with a length of 2 bytes, although "b" was
    // listed first, because QMap iterates in key order.
    QCOMPARE(blob.mid(4, 6), QByteArray::fromHex("000000020061"));
}

// The two collectors follow different rules. The one for objects gathers distinct, non-empty maps
// from 0x1000 upwards, while the one for sub-objects returns an entry per row, even when its
// metadata is empty.
void tst_DatabaseObjects::metadataCollectors()
{
    using Map = QMap<QString, QString>;
    auto db = newDatabase();
    QVERIFY(db);
    const Map a = {{QStringLiteral("eds_define"), QStringLiteral("A")}};
    const Map b = {{QStringLiteral("eds_define"), QStringLiteral("B")}};
    Index object;
    object.metadata = a;
    QVERIFY(db->addIndex(0, 0x0FFF, Index()));
    object.metadata = b;
    QVERIFY(db->addIndex(0, 0x0FFF, object));  // below 0x1000: not collected
    object.metadata = a;
    QVERIFY(db->addIndex(0, 0x2000, object));
    QVERIFY(db->addIndex(0, 0x2001, object));
    object.metadata = {{QStringLiteral("other"), QStringLiteral("C")}};
    QVERIFY(db->addIndex(0, 0x2002, object));
    QVERIFY(db->addIndex(0, 0x2003, Index()));

    // The list already contains the map of 0x2002. The collector appends to it and skips
    // duplicates: 0x2000 and 0x2001 share one map and add it once, 0x2002 adds nothing new and
    // 0x2003 has no metadata, which leaves two maps.
    QList<Map> maps = {object.metadata};
    QVERIFY(db->getAllIndexMetaData(0, maps));
    QCOMPARE(maps, (QList<Map>{object.metadata, a}));

    Sub sub;
    QVERIFY(db->addSubIndex(0, 0x2000, 0, sub));
    sub.metadata = b;
    QVERIFY(db->addSubIndex(0, 0x2000, 1, sub));
    QList<ObjectDataBase::SubIndexMetaData> entries;
    QVERIFY(db->getAllSubIndexMetaData(0, entries));
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0).subIndex, quint8(0));
    QVERIFY(entries.at(0).metadata.isEmpty());
    QCOMPARE(entries.at(1).metadata, b);

    QVERIFY(!db->getAllSubIndexMetaData(42, entries));
    QCOMPARE(entries.size(), 2);
}

void tst_DatabaseObjects::readersOfMissingRows()
{
    auto db = newDatabase();
    QVERIFY(db);
    QVERIFY(db->addIndex(0, 0x2000, Index()));
    QVERIFY(db->addSubIndex(0, 0x2000, 0, Sub()));
    QVERIFY(db->addSubIndex(0, 0x2000, 2, Sub()));

    // The output records start out filled, so a failed read that cleared or partly overwrote them
    // would be noticed.
    Index index = fullIndex();
    QVERIFY(!db->getIndexData(0, 0x3000, index));
    QVERIFY(indexDifference(index, fullIndex()).isEmpty());
    Sub sub = fullSub();
    QVERIFY(!db->getSubIndexData(0, 0x2000, 1, sub));
    QVERIFY(subDifference(sub, fullSub()).isEmpty());
    // The value getters answer a missing row with zero or an empty text, which a stored row could
    // hold as well. Telling the two apart takes existsSubIndex or the result of getSubIndexData.
    QCOMPARE(db->getSubIndexDataType(0, 0x2000, 1), quint16(0));
    QCOMPARE(db->getSubIndexValue(0, 0x2000, 1), QString());
    QCOMPARE(db->getSubIndexName(0, 0x2000, 1, true), QString());
    QCOMPARE(db->getIndexName(0, 0x3000), QString());
    // The last argument is the lowest sub-index to list. With 0 and 2 stored, starting at 1 gives
    // only 2, and starting at 0 gives both.
    QCOMPARE(db->getSubIndices(0, 0x2000, 1), QList<quint8>{2});
    QCOMPARE(db->getSubIndices(0, 0x2000, 0), (QList<quint8>{0, 2}));
    QVERIFY(db->getSubIndices(0, 0x3000, 0).isEmpty());
    QVERIFY(db->getIndices(42, 0x1000, 0xFFFF).isEmpty());
    QVERIFY(!db->existsSubIndex(0, 0x2000, 1));
}

void tst_DatabaseObjects::writerNotifications_data()
{
    using Changes = QList<ObjectDataBase::ChangeSet>;
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("result");
    QTest::addColumn<Changes>("expected");

    QTest::newRow("addIndex") << "addIndex" << true << Changes{change(ObjectDataBase::IndexChanged, 0, 0x2001)};
    QTest::newRow("addSubIndex") << "addSubIndex" << true << Changes{change(ObjectDataBase::SubIndexChanged, 0, 0x2000, 4)};
    // The batch writer succeeds without a signal, so code that refreshes on updateNotify does not
    // learn of these rows from it.
    QTest::newRow("addSubIndices sends nothing") << "addSubIndices" << true << Changes{};
    QTest::newRow("deleteIndex") << "deleteIndex" << true << Changes{change(ObjectDataBase::IndexRemoved, 0, 0x2000)};
    // Deleting something that is not there succeeds in both cases, but only the object version
    // still announces a removal; the sub-object version stays silent.
    QTest::newRow("deleteIndex of a missing object")
        << "deleteIndexMissing" << true << Changes{change(ObjectDataBase::IndexRemoved, 0, 0x3000)};
    QTest::newRow("deleteSubIndex")
        << "deleteSubIndex" << true << Changes{change(ObjectDataBase::SubIndexRemoved, 0, 0x2000, 1)};
    QTest::newRow("deleteSubIndex of a missing sub-object") << "deleteSubIndexMissing" << true << Changes{};
    QTest::newRow("setSubIndexValue") << "setSubIndexValue" << true << Changes{change(ObjectDataBase::SubIndexChanged, 0, 0x2000, 1)};
    QTest::newRow("setSubIndexValue of the stored value sends nothing") << "setSubIndexValueUnchanged" << true << Changes{};
}

void tst_DatabaseObjects::writerNotifications()
{
    using Changes = QList<ObjectDataBase::ChangeSet>;
    QFETCH(QString, operation);
    QFETCH(bool, result);
    QFETCH(Changes, expected);

    auto db = newDatabase();
    QVERIFY(db);
    QVERIFY(db->addIndex(0, 0x2000, Index()));
    QVERIFY(db->addSubIndex(0, 0x2000, 1, Sub()));
    // Attached after the setup writes, so that only signals from the operation under test are
    // counted.
    QSignalSpy spy(db.get(), &ObjectDataBase::updateNotify);

    // Starts as false while every data row expects true, so an operation name without a branch
    // fails the test. Some branches also read the rows back, for example to see that deleteIndex
    // took the sub-objects with it.
    bool ok = false;
    if (operation == "addIndex")
        ok = db->addIndex(0, 0x2001, Index());
    else if (operation == "addSubIndex")
        ok = db->addSubIndex(0, 0x2000, 4, Sub());
    else if (operation == "addSubIndices")
        ok = db->addSubIndices({{0, 0x2000, 5, Sub()}});
    else if (operation == "deleteIndex")
        ok = db->deleteIndex(0, 0x2000, false) && !db->existsIndex(0, 0x2000) && db->getSubIndices(0, 0x2000).isEmpty();
    else if (operation == "deleteIndexMissing")
        ok = db->deleteIndex(0, 0x3000, false);
    else if (operation == "deleteSubIndex")
        ok = db->deleteSubIndex(0, 0x2000, 1, false) && !db->existsSubIndex(0, 0x2000, 1);
    else if (operation == "deleteSubIndexMissing")
        ok = db->deleteSubIndex(0, 0x2000, 9, false);
    else if (operation == "setSubIndexValue")
        ok = db->setSubIndexValue(0, 0x2000, 1, QStringLiteral("7")) && db->getSubIndexValue(0, 0x2000, 1) == "7";
    else if (operation == "setSubIndexValueUnchanged")
        ok = db->setSubIndexValue(0, 0x2000, 1, db->getSubIndexValue(0, 0x2000, 1));
    QCOMPARE(ok, result);
    QCOMPARE(changes(spy), expected);
}

void tst_DatabaseObjects::blockedWritersRefuse_data()
{
    QTest::addColumn<QString>("operation");
    for (const char* op : {"addIndex", "addSubIndex", "addSubIndices", "deleteIndex", "deleteSubIndex",
                           "setSubIndexValue", "setIndexName", "setSubIndexName", "removeConnections", "copyIndex",
                           "copyIndexFrom", "copySubIndex", "copyIndexToBuffer", "pasteIndex"})
        QTest::newRow(op) << QString::fromLatin1(op);
}

// While the database is blocked, each operation must report failure, send no signal and leave the
// rows as they were. Everything the operations could change is therefore put in place before the
// block is set.
void tst_DatabaseObjects::blockedWritersRefuse()
{
    QFETCH(QString, operation);
    auto db = newDatabase();
    QVERIFY(db);
    QVERIFY(db->addIndex(0, 0x2000, fullIndex()));
    QVERIFY(db->addSubIndex(0, 0x2000, 1, fullSub()));
    // Fills the copy buffer while that is still allowed, so that pasteIndex has something to paste
    // and its refusal comes from the block.
    QVERIFY(db->copyIndexToBuffer(0, 0x2000));
    // Gives the operations that remove connections a row they could delete. The count at the end
    // must still be 1.
    QVERIFY(db->executeSql(QStringLiteral("insert into Connections values(0, 8192, 1, 1, 8192, 1, 0)")));

    db->setBlocked(true);
    QSignalSpy spy(db.get(), &ObjectDataBase::updateNotify);
    // Starts as true, so a name without a branch fails at the check below. The connection branch
    // joins two calls with "or", which makes a success of either one a failure of the test.
    bool ok = true;
    if (operation == "addIndex")
        ok = db->addIndex(0, 0x2000, Index());
    else if (operation == "addSubIndex")
        ok = db->addSubIndex(0, 0x2000, 1, Sub());
    else if (operation == "addSubIndices")
        ok = db->addSubIndices({{0, 0x2000, 1, Sub()}});
    else if (operation == "deleteIndex")
        ok = db->deleteIndex(0, 0x2000, false);
    else if (operation == "deleteSubIndex")
        ok = db->deleteSubIndex(0, 0x2000, 1, false);
    else if (operation == "setSubIndexValue")
        ok = db->setSubIndexValue(0, 0x2000, 1, QStringLiteral("9"));
    else if (operation == "setIndexName") {
        // No result is taken from the two name setters, so ok is set by hand and the proof lies in
        // the unchanged records read back afterwards.
        db->setIndexName(0, 0x2000, QStringLiteral("other"));
        ok = false;
    } else if (operation == "setSubIndexName") {
        db->setSubIndexName(0, 0x2000, 1, QStringLiteral("other"));
        ok = false;
    }
    else if (operation == "removeConnections")
        ok = db->removeConnections(0, 0x2000) || db->removeConsumerConnection(0, 0x2000, 1);
    else if (operation == "copyIndex")
        ok = db->copyIndex(0, 0x2000, 0, 0x2000 + 1);
    else if (operation == "copyIndexFrom")
        ok = db->copyIndexFrom(db.get(), 0, 0x2000, 0, 0x2001, true);
    else if (operation == "copySubIndex")
        ok = db->copySubIndex(0, 0x2000, 1, 2);
    else if (operation == "copyIndexToBuffer")
        ok = db->copyIndexToBuffer(0, 0x2000);
    else if (operation == "pasteIndex")
        ok = db->pasteIndex(0, 0x2001);
    // Lifted before the checks, so that reading back does not depend on how the block treats
    // readers.
    db->setBlocked(false);

    QVERIFY(!ok);
    QCOMPARE(spy.count(), 0);
    Index index;
    QVERIFY(db->getIndexData(0, 0x2000, index));
    QVERIFY(indexDifference(index, fullIndex()).isEmpty());
    Sub sub;
    QVERIFY(db->getSubIndexData(0, 0x2000, 1, sub));
    QVERIFY(subDifference(sub, fullSub()).isEmpty());
    // A copy or paste that got through would have created 0x2001, and copySubIndex would have
    // added sub-index 2 to the list checked next.
    QCOMPARE(db->getIndices(0, 0x2000, 0x2FFF), QList<quint16>{0x2000});
    QCOMPARE(db->getSubIndices(0, 0x2000, 0), QList<quint8>{1});
    QVERIFY(db->executeSql(QStringLiteral("select count(*) from Connections")));
    // The result holds one text per row, with a space after the column value, hence "1 ".
    QCOMPARE(db->mSqlResult, QStringList{QStringLiteral("1 ")});
}

void tst_DatabaseObjects::addSubIndicesIsAllOrNothing_data()
{
    QTest::addColumn<bool>("failInTheMiddle");
    QTest::newRow("all rows valid") << false;
    QTest::newRow("second row fails") << true;
}

// In the failing case the first entry is valid and comes before the bad one, so the test shows
// that a write already made is taken back and that the third entry is not stored either.
void tst_DatabaseObjects::addSubIndicesIsAllOrNothing()
{
    QFETCH(bool, failInTheMiddle);
    auto db = newDatabase();
    QVERIFY(db);
    QVERIFY(db->addIndex(0, 0x2000, Index()));
    // An existing row for sub-index 0 makes the first entry an overwrite. Undoing the batch must
    // therefore bring back the old name and not merely remove new rows.
    QVERIFY(db->addSubIndex(0, 0x2000, 0, namedSub(QStringLiteral("before"))));

    // Line 77 has no tables: its row cannot be written.
    const QList<ObjectDataBase::SubEntry> entries = {
        {0, 0x2000, 0, namedSub(QStringLiteral("zero"))},
        {quint8(failInTheMiddle ? 77 : 0), 0x2000, 1, namedSub(QStringLiteral("one"))},
        {0, 0x2000, 2, namedSub(QStringLiteral("two"))},
    };
    QCOMPARE(db->addSubIndices(entries), !failInTheMiddle);
    if (failInTheMiddle) {
        QCOMPARE(db->getSubIndices(0, 0x2000, 0), QList<quint8>{0});
        QCOMPARE(db->getSubIndexName(0, 0x2000, 0, false), QStringLiteral("before"));
    } else {
        QCOMPARE(db->getSubIndices(0, 0x2000, 0), (QList<quint8>{0, 1, 2}));
        QCOMPARE(db->getSubIndexName(0, 0x2000, 0, false), QStringLiteral("zero"));
        QCOMPARE(db->getSubIndexName(0, 0x2000, 2, false), QStringLiteral("two"));
    }
    // An empty batch counts as success.
    QVERIFY(db->addSubIndices({}));
}

// Raw SQL updates go past the database's own write operations, so a cached record keeps its old
// value while the row has the new one. That difference shows which of the two answered a read.
void tst_DatabaseObjects::cachesServeReads()
{
    auto db = newDatabase();
    QVERIFY(db);
    QVERIFY(db->addIndex(0, 0x2000, Index()));
    QVERIFY(db->addIndex(0, 0x2001, Index()));
    Sub withDenotation = namedSub(QStringLiteral("plain"), QStringLiteral("1"));
    withDenotation.denotation = QStringLiteral("fancy");
    QVERIFY(db->addSubIndex(0, 0x2000, 1, withDenotation));
    QVERIFY(db->addSubIndex(0, 0x2001, 1, namedSub(QStringLiteral("b"), QStringLiteral("1"))));

    // Index 0 asks for all objects of the line; a real index, as used further down, limits the
    // cache to that object.
    db->cacheAllSubs(0, 0);
    // Changes behind the operations' back are not seen while cached.
    QVERIFY(db->executeSql(QStringLiteral("update SubObjects0 set defaultvalue = '2'")));
    Sub read;
    QVERIFY(db->getSubIndexData(0, 0x2000, 1, read));
    QCOMPARE(read.defaultvalue, QStringLiteral("1"));

    // Caching one object replaces what the line held.
    db->cacheAllSubs(0, 0x2000);
    // 0x2001 is no longer cached and is read from its row, while 0x2000 has just been cached
    // afresh. Both therefore show the updated value 2.
    QVERIFY(db->getSubIndexData(0, 0x2001, 1, read));
    QCOMPARE(read.defaultvalue, QStringLiteral("2"));
    QVERIFY(db->getSubIndexData(0, 0x2000, 1, read));
    QCOMPARE(read.defaultvalue, QStringLiteral("2"));
    db->clearLineSubCache(0);

    QCOMPARE(db->getSubIndexName(0, 0x2000, 1, false), QStringLiteral("plain"));
    db->cacheAllSubDenotations(0, 0);
    // Once denotations are cached, the getter returns the denotation even when called with false.
    // A sub-object without one, like the one at 0x2001, still answers with its name.
    QCOMPARE(db->getSubIndexName(0, 0x2000, 1, false), QStringLiteral("fancy"));
    QCOMPARE(db->getSubIndexName(0, 0x2001, 1, false), QStringLiteral("b"));
    // The end of a run drops the display names too.
    db->clearSubCache();
    QCOMPARE(db->getSubIndexName(0, 0x2000, 1, false), QStringLiteral("plain"));

    // A new database does not answer from the old one's caches.
    db->cacheAllSubs(0, 0);
    db->cacheAllSubDenotations(0, 0);
    QVERIFY(db->createNewDataBase());
    QVERIFY(!db->getSubIndexData(0, 0x2000, 1, read));
    QCOMPARE(db->getSubIndexName(0, 0x2000, 1, false), QString());
}

void tst_DatabaseObjects::cachesFollowWrites_data()
{
    QTest::addColumn<QString>("operation");
    for (const char* op : {"addSubIndex", "addSubIndices", "setSubIndexValue", "setSubIndexName", "deleteSubIndex",
                           "deleteIndex", "copyIndex", "copySubIndex", "saveSubIndexMetaData"})
        QTest::newRow(op) << QString::fromLatin1(op);
}

// Fills both caches, performs one write, then compares the answers given through the caches with
// those read from the rows. It does not state what the write should produce, only that both ways
// of reading agree.
void tst_DatabaseObjects::cachesFollowWrites()
{
    QFETCH(QString, operation);
    auto db = newDatabase();
    QVERIFY(db);
    // Two objects with three sub-objects each, named n0 to n2 and all holding the value 1. The
    // second object serves as the source for copyIndex.
    for (quint16 index : {quint16(0x2000), quint16(0x2001)}) {
        QVERIFY(db->addIndex(0, index, Index()));
        for (quint8 sub = 0; sub < 3; ++sub)
            QVERIFY(db->addSubIndex(0, index, sub, namedSub(QStringLiteral("n%1").arg(sub), QStringLiteral("1"))));
    }
    db->cacheAllSubs(0, 0);
    db->cacheAllSubDenotations(0, 0);

    Sub changed = fullSub();
    // Without a denotation the display name comes from the record's name, so a write of this
    // record has to reach the name cache as well.
    changed.denotation.clear();
    if (operation == "addSubIndex")
        QVERIFY(db->addSubIndex(0, 0x2000, 1, changed));
    else if (operation == "addSubIndices")
        QVERIFY(db->addSubIndices({{0, 0x2000, 1, changed}}));
    else if (operation == "setSubIndexValue")
        QVERIFY(db->setSubIndexValue(0, 0x2000, 1, QStringLiteral("99")));
    else if (operation == "setSubIndexName")
        db->setSubIndexName(0, 0x2000, 1, QStringLiteral("renamed"));
    else if (operation == "deleteSubIndex")
        QVERIFY(db->deleteSubIndex(0, 0x2000, 1, false));
    else if (operation == "deleteIndex")
        QVERIFY(db->deleteIndex(0, 0x2000, false));
    else if (operation == "copyIndex") {
        // Makes the source differ from the target in content and in its set of sub-objects before
        // copying; a copy between identical objects would not reveal an outdated cache.
        QVERIFY(db->addSubIndex(0, 0x2001, 1, changed));
        QVERIFY(db->deleteSubIndex(0, 0x2001, 2, false));
        QVERIFY(db->copyIndex(0, 0x2001, 0, 0x2000));
    } else if (operation == "copySubIndex") {
        QVERIFY(db->addSubIndex(0, 0x2001, 2, changed));
        QVERIFY(db->copySubIndex(0, 0x2001, 2, 1));
    } else if (operation == "saveSubIndexMetaData")
        QVERIFY(db->saveSubIndexMetaData(0, 0x2000, 1, {{QStringLiteral("m"), QStringLiteral("v")}}));

    // What the caches answer now must be what the rows hold.
    QList<bool> cachedFound;
    QList<Sub> cached;
    QStringList cachedNames;
    // All cached answers are collected before the first comparison, because uncachedSub empties
    // the caches. In a single loop, sub-indices 1 and 2 would be read from the rows on both sides.
    for (quint8 sub = 0; sub < 3; ++sub) {
        // A new record for each pass keeps the default values when the row is missing, just like
        // the one used for the uncached read, so a deleted sub-object compares equal.
        Sub record;
        cachedFound.append(db->getSubIndexData(0, 0x2000, sub, record));
        cached.append(record);
        cachedNames.append(db->getSubIndexName(0, 0x2000, sub, true));
    }
    for (quint8 sub = 0; sub < 3; ++sub) {
        Sub stored;
        QString storedName;
        QCOMPARE(cachedFound.at(sub), uncachedSub(*db, 0, 0x2000, sub, stored, storedName));
        QVERIFY2(subDifference(cached.at(sub), stored).isEmpty(), qPrintable(subDifference(cached.at(sub), stored)));
        QCOMPARE(cachedNames.at(sub), storedName);
    }
}

// The caches are filled on the main thread and the rows are written on another one. The main
// thread must then see the new values without clearing anything itself.
void tst_DatabaseObjects::cacheFollowsWorkerThreadWrite()
{
    auto db = newDatabase();
    QVERIFY(db);
    QVERIFY(db->addIndex(0, 0x2000, Index()));
    QVERIFY(db->addSubIndex(0, 0x2000, 1, namedSub(QStringLiteral("old"), QStringLiteral("1"))));
    db->cacheAllSubs(0, 0);
    db->cacheAllSubDenotations(0, 0);

    bool written = false;
    // The function captures local variables by reference, which is why the test waits for the
    // thread to end before it reads written or leaves the scope.
    QThread* worker = QThread::create([&] {
        written = db->addSubIndex(0, 0x2000, 1, namedSub(QStringLiteral("new"), QStringLiteral("2")))
               && db->setSubIndexValue(0, 0x2000, 1, QStringLiteral("3"));
        // Must run on the worker itself, before it ends, because Qt ties an SQL connection to the
        // thread that created it.
        db->releaseThreadConnection();
    });
    worker->start();
    QVERIFY(worker->wait(30000));
    delete worker;
    QVERIFY(written);

    Sub read;
    QVERIFY(db->getSubIndexData(0, 0x2000, 1, read));
    QCOMPARE(read.name, QStringLiteral("new"));
    // 3 comes from the second write; a 2 would mean that the cache followed addSubIndex but missed
    // setSubIndexValue.
    QCOMPARE(read.defaultvalue, QStringLiteral("3"));
    QCOMPARE(db->getSubIndexName(0, 0x2000, 1, false), QStringLiteral("new"));
}

// Provides a main function with a QCoreApplication and no GUI, so the tests run without a display.
QTEST_GUILESS_MAIN(tst_DatabaseObjects)
#include "tst_database_objects.moc"
