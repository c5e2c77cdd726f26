/*
 * Checks the base classes of the program's pages: how change notifications are merged and held
 * back before a page sees them, and the helpers for data types, mappings and shared lines. Two
 * small subclasses stand in for real pages, one of them recording what reaches updateData. Changes
 * go in through updateDataSlot, or from a database handed over with setDatabase, and come out when
 * a timer fires or a different change arrives. The timing tests therefore depend on the event loop
 * that qWait and QTRY_COMPARE run.
 */
#include "framework/basemainform.h"
#include "framework/basetreeform.h"
#include "guitestsupport.h"
#include "objectdatabase.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

namespace {

class RecordingPage : public BaseMainForm
{
public:
    using BaseMainForm::BaseMainForm;
    // Keeps the change sets in the order they arrived, so a test can check merging by the size and
    // order by the position.
    QList<ObjectDataBase::ChangeSet> applied;
    // Points to a counter owned by the test, because `applied` is gone once the page is deleted.
    // Null means nothing is counted.
    int* calls = nullptr;
    void updateData(ObjectDataBase::ChangeSet modification) override
    {
        applied << modification;
        if (calls)
            ++*calls;
    }
    void saveData() override {}
    void handleExpertMode(bool) override {}
};

class TreePage : public BaseTreeForm
{
public:
    using BaseTreeForm::BaseTreeForm;
    bool saveData() override { return true; }
    bool loadData() override { return true; }
    void setLoadedDataType(quint16 type) { mLoadedDataType = type; }
};

// Fills in the type and the index only; the other members stay as the default construction leaves
// them.
ObjectDataBase::ChangeSet change(ObjectDataBase::ChangeType type, quint16 index)
{
    ObjectDataBase::ChangeSet set;
    set.type = type;
    set.index = index;
    return set;
}

// The type is the numeric data type code, for example 7 for UNSIGNED32, while the value stays
// text, as the database stores it.
ObjectDataBase::SUBINDEX_DATA_T sub(const QString& name, quint16 type, const QString& value)
{
    ObjectDataBase::SUBINDEX_DATA_T data;
    data.name = name;
    data.datatype = type;
    data.defaultvalue = value;
    return data;
}

}  // namespace

class TestFormBases : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }

    void equalChangesAreAppliedOnceAfterTheLast()
    {
        RecordingPage page;
        const auto a = change(ObjectDataBase::IndexChanged, 0x2000);
        // About 30 ms pass in this loop, and still nothing may have been applied when it ends.
        for (int i = 0; i < 3; ++i) {
            page.updateDataSlot(a);
            QTest::qWait(10);
        }
        QVERIFY(page.applied.isEmpty());
        QTRY_COMPARE(page.applied.size(), 1);
        // Waits on after the flush, so that a second, late application of the same change would
        // show in the size.
        QTest::qWait(80);
        QCOMPARE(page.applied.size(), 1);
        QCOMPARE(page.applied.first().index, quint16(0x2000));

        // After the flush the same change counts again.
        page.updateDataSlot(a);
        QTRY_COMPARE(page.applied.size(), 2);
    }

    void aDifferentChangeAppliesThePendingOneAtOnce()
    {
        RecordingPage page;
        const auto a = change(ObjectDataBase::IndexChanged, 0x2000);
        const auto b = change(ObjectDataBase::SubIndexChanged, 0x2000);
        page.updateDataSlot(a);
        // The two changes share the index and differ in the type, which is enough to push out the
        // pending one within this call. No event loop runs here, so the timer plays no part.
        page.updateDataSlot(b);
        QCOMPARE(page.applied.size(), 1);
        QCOMPARE(page.applied.at(0).type, ObjectDataBase::IndexChanged);
        // Now b is the pending change, so a counts as different again although it was applied
        // before. That applies b and leaves a waiting.
        page.updateDataSlot(a);
        QCOMPARE(page.applied.size(), 2);
        QCOMPARE(page.applied.at(1).type, ObjectDataBase::SubIndexChanged);
        // Calling the timer's slot directly flushes the pending a without any wait. The second
        // call below finds nothing pending and must leave the size at 3.
        page.updateTimerSlot();
        QCOMPARE(page.applied.size(), 3);
        QCOMPARE(page.applied.at(2).type, ObjectDataBase::IndexChanged);
        page.updateTimerSlot();
        QCOMPARE(page.applied.size(), 3);
    }

    void aPageDestroyedWithAPendingChangeAppliesNothing()
    {
        int calls = 0;
        auto* page = new RecordingPage;
        page->calls = &calls;
        page->updateDataSlot(change(ObjectDataBase::IndexChanged, 0x2000));
        delete page;
        // Leaves time for a timer that outlived the page to fire. The count also covers the
        // destructor, which must not flush the pending change.
        QTest::qWait(80);
        QCOMPARE(calls, 0);
    }

    void notificationsOfTheDatabaseArriveQueued()
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        RecordingPage page;
        QVERIFY(!page.setDatabase(nullptr));
        // The spy starts after the refused null database, so the one signal it counts belongs to
        // the accepted database.
        QSignalSpy newDatabase(&page, &BaseMainForm::newDatabase);
        QVERIFY(page.setDatabase(&db));
        QCOMPARE(newDatabase.size(), 1);
        QVERIFY(db.addIndex(0, 0x2000, ObjectDataBase::INDEX_DATA_T()));
        // addIndex has already returned, yet the page has seen nothing: the notification needs the
        // event loop, which first runs in the next line.
        QVERIFY(page.applied.isEmpty());
        QTRY_COMPARE(page.applied.size(), 1);
        QCOMPARE(page.applied.first().type, ObjectDataBase::IndexChanged);
    }

    void unsupportedEditActionsWarn()
    {
        // Takes the place of the message box while in scope. With no answer queued it returns Ok,
        // so the call below does not block.
        DialogAnswerer answers;
        RecordingPage page;
        page.handleEditAction(2);
        QCOMPARE(answers.titles, QStringList{"Not supported."});
        QCOMPARE(answers.texts, QStringList{"This action is not supported in this form."});
    }

    void dataTypeSelectorSkipsBitFieldsAndInteger64()
    {
        QComboBox combo;
        BaseTreeForm::fillDataTypeCombo(&combo);
        QVERIFY(combo.count() > 10);
        QCOMPARE(combo.itemText(0), QStringLiteral("-"));
        QCOMPARE(combo.itemData(0).toInt(), 0);
        // Starts at the code of the "-" entry. As each code must be greater than the one before, a
        // second 0 or a duplicate fails too.
        int previous = 0;
        for (int i = 1; i < combo.count(); ++i) {
            const int code = combo.itemData(i).toInt();
            QVERIFY2(code > previous, "codes ascend");
            QVERIFY(code != 21 && code != 52 && code != 50 && code != 51 && code != 53);
            QVERIFY(!(code >= 100 && code <= 112) && !(code >= 117 && code <= 121) && code != 124 && code != 129);
            previous = code;
        }
        // findData returns -1 for a missing code, and 0 would be the "-" entry, so only a result
        // above 0 proves a real entry.
        QVERIFY(combo.findData(7) > 0);  // UNSIGNED32
        QVERIFY(combo.findData(27) > 0); // UNSIGNED64
    }

    void indexMasks_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("mask");
        // The answer changes several times between 0x1000 and 0x1FFF, so the rows sample the
        // ranges and their borders rather than one limit.
        QTest::newRow("device type") << 0x1000 << true;
        QTest::newRow("first NMT slave") << 0x1381 << true;
        QTest::newRow("after the slaves") << 0x13C0 << false;
        QTest::newRow("RPDO communication") << 0x1400 << false;
        QTest::newRow("RPDO mapping") << 0x1600 << true;
        QTest::newRow("TPDO communication") << 0x1800 << false;
        QTest::newRow("TPDO mapping end") << 0x1BFF << true;
        QTest::newRow("last") << 0x1FFF << true;
        QTest::newRow("manufacturer") << 0x2000 << false;
        QTest::newRow("profile 0x6000") << 0x6000 << true;
    }
    void indexMasks()
    {
        QFETCH(int, index);
        QFETCH(bool, mask);
        QCOMPARE(BaseTreeForm::hasIndexMask(quint16(index)), mask);
    }

    void comboSelectionByData()
    {
        QComboBox combo;
        combo.addItem("a", 1);
        combo.addItem("b", 2);
        BaseTreeForm::selectComboItemByData(&combo, 2);
        QCOMPARE(combo.currentIndex(), 1);
        // No entry carries 9, so the selection made before stays at 1 instead of being cleared.
        BaseTreeForm::selectComboItemByData(&combo, 9);
        QCOMPARE(combo.currentIndex(), 1);
    }

    void mappingLengthFollowsTheDataType()
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.addIndex(0, 0x2000, ObjectDataBase::INDEX_DATA_T()));
        QVERIFY(db.addSubIndex(0, 0x2000, 1, sub("value", 5, "0")));
        QVERIFY(db.addIndex(0, 0x1A00, ObjectDataBase::INDEX_DATA_T()));
        QVERIFY(db.addSubIndex(0, 0x1A00, 0, sub("count", 5, "2")));
        // A mapping entry packs index, sub-index and length in bits: 0x20000108 is 0x2000,
        // sub-index 1, 8 bits.
        QVERIFY(db.addSubIndex(0, 0x1A00, 1, sub("entry 1", 7, "0x20000108")));
        QVERIFY(db.addSubIndex(0, 0x1A00, 2, sub("entry 2", 7, "0x20000208")));
        TreePage page;
        page.setDatabase(&db);
        page.setLine(0);
        // 16 bits are 0x10, so 0x20000108 becomes 0x20000110. The second entry maps the same index
        // but sub-index 2 and must keep its length.
        page.updateMappingLength(0x2000, 1, 16);
        QCOMPARE(db.getSubIndexValue(0, 0x1A00, 1), QStringLiteral("0x20000110"));
        QCOMPARE(db.getSubIndexValue(0, 0x1A00, 2), QStringLiteral("0x20000208"));
    }

    void sharedSubObjectsGoToTheOtherProjectLinesOnly()
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.addNode(1, ObjectDataBase::NODE_DATA_T()));
        QVERIFY(db.addNode(254, ObjectDataBase::NODE_DATA_T()));
        ObjectDataBase::INDEX_DATA_T object;
        object.name = "shared object";
        QVERIFY(db.addIndex(0, 0x2100, object));
        QVERIFY(db.addSubIndex(0, 0x2100, 0, sub("count", 5, "1")));
        QVERIFY(db.addSubIndex(0, 0x2100, 1, sub("shared value", 6, "7")));

        TreePage page;
        page.setDatabase(&db);
        page.setLine(0);
        page.updateSharedLines(0, 0x2100, 0);
        page.updateSharedLines(0, 0x2100, 1);
        ObjectDataBase::SUBINDEX_DATA_T copied;
        QVERIFY(db.getSubIndexData(1, 0x2100, 1, copied));
        QCOMPARE(copied.name, QStringLiteral("shared value"));
        QCOMPARE(db.getIndexName(1, 0x2100), QStringLiteral("shared object"));
        QVERIFY(!db.existsSubIndex(254, 0x2100, 1));

        // The tool-box variant adds the object where it is missing.
        RecordingPage toolBoxPage;
        toolBoxPage.setDatabase(&db);
        // This line is added after the tree page has done its copying, so it still lacks the
        // object. The single call for sub-index 1 must create both the object and the sub-object.
        QVERIFY(db.addNode(2, ObjectDataBase::NODE_DATA_T()));
        toolBoxPage.updateSharedLines(0, 0x2100, 1);
        QVERIFY(db.existsIndex(2, 0x2100));
        QVERIFY(db.existsSubIndex(2, 0x2100, 1));
        QVERIFY(!db.existsIndex(254, 0x2100));
    }
};

QTEST_MAIN(TestFormBases)
#include "tst_formbases.moc"
