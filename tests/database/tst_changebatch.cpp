// Writes of many rows as one change and the upkeep after statements that
// bypassed the writers.

#include "changebatch.h"
#include "objectdatabase.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

// Runs writers of an ObjectDataBase inside ChangeBatch::writeAsOneChange and checks from outside
// what is left: the return value, the signals counted by two spies and the values read back
// through the getters. Each test builds its own database, so no state passes from one to the next.
// The batch itself is a lambda whose result decides between commit and rollback.
class TestChangeBatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Several writes become one change: one notice and one write signal
    // after the commit; a failing batch leaves nothing behind, not even in
    // the caches, and announces a reload.
    void oneChange_data()
    {
        QTest::addColumn<bool>("succeed");
        QTest::newRow("kept") << true;
        QTest::newRow("rolled back") << false;
    }
    void oneChange()
    {
        QFETCH(bool, succeed);
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.addNode(0, ObjectDataBase::NODE_DATA_T()));
        ObjectDataBase::INDEX_DATA_T object;
        object.name = "Speed";
        QVERIFY(db.addIndex(0, 0x2000, object));
        QVERIFY(db.addSubIndex(0, 0x2000, 0, ObjectDataBase::SUBINDEX_DATA_T()));
        // Loads the sub-objects before the batch, so the reads at the end would show the batch's
        // names if a rollback left the cache as it was.
        db.cacheAllSubs(0, 0x2000);
        db.setWriteNotification(true);
        QSignalSpy notices(&db, &ObjectDataBase::updateNotify);
        QSignalSpy writes(&db, &ObjectDataBase::databaseWriteExecuted);

        ObjectDataBase::ChangeSet notice;
        notice.type = ObjectDataBase::DatabaseReloaded;
        const bool done = ChangeBatch::writeAsOneChange(&db, "replace", notice, [&] {
            ObjectDataBase::INDEX_DATA_T renamed = object;
            renamed.name = "Velocity";
            ObjectDataBase::SUBINDEX_DATA_T sub;
            sub.name = "Velocity entry";
            // Both writes are expected to succeed in either row. With succeed false only the last
            // operand fails the batch, after the rows were written, so there is something to roll
            // back.
            return db.addIndex(0, 0x2000, renamed) && db.addSubIndex(0, 0x2000, 0, sub) && succeed;
        });
        QCOMPARE(done, succeed);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().first().value<ObjectDataBase::ChangeSet>().type, ObjectDataBase::DatabaseReloaded);
        QCOMPARE(writes.size(), succeed ? 1 : 0);
        QCOMPARE(db.getIndexName(0, 0x2000), succeed ? QStringLiteral("Velocity") : QStringLiteral("Speed"));
        ObjectDataBase::SUBINDEX_DATA_T sub;
        QVERIFY(db.getSubIndexData(0, 0x2000, 0, sub));
        QCOMPARE(sub.name, succeed ? QStringLiteral("Velocity entry") : QStringLiteral("unnamed subindex"));
    }

    void aBlockedDatabaseTakesNoBatch()
    {
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        db.setBlocked(true);
        bool ran = false;
        // The lambda sets ran and returns true, so a batch that got as far as calling it would
        // fail both checks.
        QVERIFY(!ChangeBatch::writeAsOneChange(&db, "replace", ObjectDataBase::ChangeSet(), [&] { return ran = true; }));
        QVERIFY(!ran);
        db.setBlocked(false);
    }
};

QTEST_MAIN(TestChangeBatch)
#include "tst_changebatch.moc"
