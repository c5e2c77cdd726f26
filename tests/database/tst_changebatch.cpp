// Writes of many rows as one change, read-only statements and the upkeep
// after statements that bypassed the writers.

#include "changebatch.h"
#include "objectdatabase.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

class TestChangeBatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Read-only runs refuse or fail every write, whatever its form, and
    // leave the connection writable afterwards.
    void readOnly_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("rows");  // empty: the statement fails
        QTest::newRow("select") << "select value from EnergyBusSettings where item='a'" << QStringList{"1 "};
        QTest::newRow("with, upper case") << "  WITH t(x) AS (select 5) SELECT x FROM t" << QStringList{"5 "};
        QTest::newRow("delete") << "delete from EnergyBusSettings" << QStringList();
        QTest::newRow("drop") << "drop table EnergyBusSettings" << QStringList();
        QTest::newRow("write behind with") << "with t(x) as (select 1) delete from EnergyBusSettings" << QStringList();
        QTest::newRow("comment first") << "-- note\ndelete from EnergyBusSettings" << QStringList();
    }
    void readOnly()
    {
        QFETCH(QString, statement);
        QFETCH(QStringList, rows);
        ObjectDataBase db;
        QVERIFY(db.createNewDataBase());
        QVERIFY(db.setEnergyBusSetting("a", "1"));
        QCOMPARE(ChangeBatch::executeReadOnly(&db, statement), !rows.isEmpty());
        if (!rows.isEmpty()) {
            QCOMPARE(db.mSqlResult, rows);
        } else {
            QCOMPARE(db.mSqlResult.size(), 1);
            QVERIFY(!db.mSqlResult.first().isEmpty());
        }
        QCOMPARE(db.getEnergyBusSetting("a"), QStringLiteral("1"));
        QVERIFY(db.setEnergyBusSetting("a", "2"));
        QCOMPARE(db.getEnergyBusSetting("a"), QStringLiteral("2"));
    }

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
        QVERIFY(!ChangeBatch::writeAsOneChange(&db, "replace", ObjectDataBase::ChangeSet(), [&] { return ran = true; }));
        QVERIFY(!ran);
        db.setBlocked(false);
    }
};

QTEST_MAIN(TestChangeBatch)
#include "tst_changebatch.moc"
