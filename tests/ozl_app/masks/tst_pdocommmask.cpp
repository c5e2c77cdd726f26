/*
 * Checks how the forms for PDO communication parameters carry values between an object database
 * and their widgets. A test builds a Mask, which fills a fresh database, lets the test alter it,
 * has ObjectClassFactory create the form and loads it. The test then edits widgets, calls
 * saveData() and reads the database back. Load, edit, save and read have to come in that order,
 * because the form works on widget state in between. Sub-index 0 is followed along the way, since
 * adding or removing a feature changes the highest sub-index it has to report.
 */
#include "guitestsupport.h"
#include "maskfixture.h"
#include "masks/objectclassfactory.h"
#include "masks/rxpdocommparammaskform.h"
#include "masks/txpdocommparammaskform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Keeps the database and the form together for one test. db is declared before form, so the form
// is destroyed first and its database pointer stays valid for its whole life.
struct Mask
{
    ObjectDataBase db;
    std::unique_ptr<PdoCommParamMask> form;

    // prepare runs before the form loads, so the form starts from the altered data. The index must
    // be one for which the factory creates a PdoCommParamMask; for another kind of form the cast
    // gives null. With a null parent, the unique_ptr is the owner.
    explicit Mask(quint16 index, const std::function<void(ObjectDataBase&)>& prepare = {})
    {
        maskfixture::build(db);
        if (prepare)
            prepare(db);
        form.reset(qobject_cast<PdoCommParamMask*>(ObjectClassFactory::createMask(index, 0, nullptr)));
        form->setLine(0);
        form->setDatabase(&db);
        form->loadData();
    }
    TxPdoCommParamMaskForm* tx() const { return qobject_cast<TxPdoCommParamMaskForm*>(form.get()); }
    // A deleted sub-index reads back as an empty string, as the edited case of the stored SYNC
    // start value expects.
    QString value(quint8 sub) { return db.getSubIndexValue(0, form->index(), sub); }
    QList<quint8> subs() { return db.getSubIndices(0, form->index(), 0); }
};

}  // namespace

class TestPdoCommMask : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }

    void loadingShowsTheParameters()
    {
        Mask m(0x1800);
        TxPdoCommParamMaskForm* tx = m.tx();
        QVERIFY(tx);
        QCOMPARE(tx->windowTitle(), QStringLiteral("TPDO Communication Parameters"));
        QCOMPARE(tx->leCobId->text(), QStringLiteral("$NODEID+0x180"));
        // 14 listed types plus one entry made for the stored 200, which is not among them.
        QCOMPARE(tx->cbTransmissionType->count(), 15);
        QCOMPARE(tx->cbTransmissionType->currentText(), QStringLiteral("200 - Custom"));
        QCOMPARE(tx->cbTransmissionType->currentData().toInt(), 200);
        QVERIFY(tx->cbInhibitTime->isChecked());
        QVERIFY(tx->spInhibitTime->isEnabled());
        // The stored 1005 is in tenths of a millisecond: 1005 / 10 gives 100 whole milliseconds.
        QCOMPARE(tx->spInhibitTime->value(), 100);
        QVERIFY(tx->cbEventTimer->isChecked());
        QCOMPARE(tx->spEventTimer->value(), 100);
        QVERIFY(!tx->cbSyncStartValue->isChecked());
        QVERIFY(!tx->spSyncStartValue->isEnabled());
        QCOMPARE(tx->spInhibitTime->suffix(), QStringLiteral(" ms"));
        // The largest whole number that still fits 16 bits after multiplying by 10: 6553 * 10 =
        // 65530, while 6554 would give 65540.
        QCOMPARE(tx->spInhibitTime->maximum(), 6553);
        QCOMPARE(tx->spSyncStartValue->maximum(), 240);

        // Saving without an edit keeps the custom type, the COB-ID formula and
        // the inhibit time that the box shows in whole milliseconds.
        QVERIFY(tx->saveData());
        QCOMPARE(m.value(1), QStringLiteral("$NODEID+0x180"));
        QCOMPARE(m.value(2), QStringLiteral("200"));
        // Writing the box back would give 100 * 10 = 1000 and lose the remainder, so an untouched
        // box must leave the stored text alone.
        QCOMPARE(m.value(3), QStringLiteral("1005"));
        QCOMPARE(m.value(5), QStringLiteral("100"));
        QCOMPARE(m.value(0), QStringLiteral("5"));

        // Loading again rebuilds the list: the custom entry goes once the
        // stored type is a listed one.
        m.db.setSubIndexValue(0, 0x1800, 2, QStringLiteral("0xFE"));
        tx->loadData();
        QCOMPARE(tx->cbTransmissionType->count(), 14);
        QCOMPARE(tx->cbTransmissionType->currentText(), QStringLiteral("254 - Asynchronous (manufacturer specific)"));
    }

    void aTypeThatIsNoNumberReadsAsZero()
    {
        Mask m(0x1400, [](ObjectDataBase& db) { db.setSubIndexValue(0, 0x1400, 2, QStringLiteral("fast")); });
        QCOMPARE(m.form->cbTransmissionType->currentText(), QStringLiteral("0 - Synchronous (acyclic)"));
    }

    void editsAreWritten()
    {
        Mask m(0x1800);
        TxPdoCommParamMaskForm* tx = m.tx();
        tx->leCobId->setText(QStringLiteral("0x40000181"));
        BaseObjectMask::selectComboItemByValue(tx->cbTransmissionType, 1);
        tx->spInhibitTime->setValue(25);
        tx->spEventTimer->setValue(500);
        QVERIFY(tx->saveData());
        QCOMPARE(m.value(1), QStringLiteral("0x40000181"));
        QCOMPARE(m.value(2), QStringLiteral("1"));
        // 25 ms * 10 = 250. The event timer below has no such factor: 500 is stored as 500.
        QCOMPARE(m.value(3), QStringLiteral("250"));
        QCOMPARE(m.value(5), QStringLiteral("500"));
    }

    void uncheckingTheEventTimer_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("subZero");
        // Once sub-index 5 is gone, the highest one left is 3 for the TPDO and 2 for the RPDO,
        // which has no inhibit time.
        QTest::newRow("TPDO with inhibit time") << 0x1800 << "3";
        QTest::newRow("RPDO") << 0x1400 << "2";
    }

    void uncheckingTheEventTimer()
    {
        QFETCH(int, index);
        QFETCH(QString, subZero);
        // The braces matter: with parentheses this line would declare a function named m that
        // takes a quint16.
        Mask m{quint16(index)};
        // The widgets are looked up by sub-index through the base class, so the same steps serve
        // both forms.
        QCheckBox* eventTimer = m.form->featureCheck(5);
        QVERIFY(eventTimer->isChecked());
        eventTimer->setChecked(false);
        QVERIFY(!m.form->featureSpin(5)->isEnabled());
        QVERIFY(m.form->saveData());
        QVERIFY(!m.db.existsSubIndex(0, quint16(index), 5));
        QCOMPARE(m.value(0), subZero);
    }

    void checkingTheEventTimerOfAnRpdoCreatesIt()
    {
        // The RPDO of the fixture has an event timer, so it is removed first to make the save
        // create it.
        Mask m(0x1400, [](ObjectDataBase& db) { db.deleteSubIndex(0, 0x1400, 5); });
        auto* rx = qobject_cast<RxPdoCommParamMaskForm*>(m.form.get());
        QVERIFY(rx);
        QVERIFY(!rx->cbEventTimer->isChecked());
        QCOMPARE(rx->windowTitle(), QStringLiteral("RPDO Communication Parameters"));
        // Sub-index 3 has no check box on the RPDO form, and the lookup answers null.
        QVERIFY(!rx->featureCheck(3));
        rx->cbEventTimer->setChecked(true);
        rx->spEventTimer->setValue(250);
        QVERIFY(rx->saveData());
        ObjectDataBase::SUBINDEX_DATA_T created;
        QVERIFY(m.db.getSubIndexData(0, 0x1400, 5, created));
        QCOMPARE(created.name, QStringLiteral("Event Timer"));
        QCOMPARE(created.datatype, quint16(6));
        QCOMPARE(created.accesstype, QStringLiteral("rw"));
        QCOMPARE(created.defaultvalue, QStringLiteral("250"));
        // Sub-index 0 holds the highest sub-index, not the number of entries: 3 and 4 do not exist
        // here.
        QCOMPARE(m.value(0), QStringLiteral("5"));
    }

    void theSyncStartValueFollowsTheType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("stored");
        // 1 and 240 are the ends of the range in which a SYNC start value applies; 0 and 254 lie
        // outside it.
        QTest::newRow("every SYNC") << 1 << true << true;
        QTest::newRow("every 240th SYNC") << 240 << true << true;
        QTest::newRow("acyclic") << 0 << false << false;
        QTest::newRow("manufacturer specific") << 254 << false << false;
    }

    void theSyncStartValueFollowsTheType()
    {
        QFETCH(int, type);
        QFETCH(bool, enabled);
        QFETCH(bool, stored);
        Mask m(0x1800);
        TxPdoCommParamMaskForm* tx = m.tx();
        BaseObjectMask::selectComboItemByValue(tx->cbTransmissionType, type);
        // setChecked() and setValue() also work on disabled widgets, so for types 0 and 254 the
        // box ends up checked yet disabled. The save must go by the enabled state then, not by the
        // check mark.
        tx->cbSyncStartValue->setChecked(true);
        tx->spSyncStartValue->setValue(3);
        QCOMPARE(tx->cbSyncStartValue->isEnabled(), enabled);
        QCOMPARE(tx->spSyncStartValue->isEnabled(), enabled);
        QVERIFY(tx->cbSyncStartValue->isChecked());
        QVERIFY(tx->saveData());
        QCOMPARE(m.db.existsSubIndex(0, 0x1800, 6), stored);
        QCOMPARE(m.value(0), stored ? QStringLiteral("6") : QStringLiteral("5"));
        if (stored) {
            ObjectDataBase::SUBINDEX_DATA_T created;
            m.db.getSubIndexData(0, 0x1800, 6, created);
            QCOMPARE(created.name, QStringLiteral("SYNC start value"));
            QCOMPARE(created.datatype, quint16(5));
            QCOMPARE(created.defaultvalue, QStringLiteral("3"));
        }
    }

    // A SYNC start value stored with an asynchronous type (as EDS files
    // have it) stays while the mask is only looked at; a save of an edited
    // mask deletes it, the box checked or not.
    void aStoredSyncStartValueGoesWithAnAsynchronousType_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::newRow("unedited") << false;
        QTest::newRow("event timer edited") << true;
    }
    void aStoredSyncStartValueGoesWithAnAsynchronousType()
    {
        QFETCH(bool, edited);
        Mask m(0x1800, [](ObjectDataBase& db) {
            // Sub-index 0 is not touched here and stays at 5 although 6 now exists.
            db.addSubIndex(0, 0x1800, 6,
                           maskfixture::sub(QStringLiteral("SYNC start value"), 5, QStringLiteral("rw"),
                                            QStringLiteral("2")));
            db.setSubIndexValue(0, 0x1800, 2, QStringLiteral("254"));
        });
        TxPdoCommParamMaskForm* tx = m.tx();
        QVERIFY(tx->cbSyncStartValue->isChecked());
        QVERIFY(!tx->cbSyncStartValue->isEnabled());
        if (edited)
            tx->spEventTimer->setValue(150);
        // Created after the load and the edit, so that it records just the notifications of the
        // save.
        QSignalSpy writes(&m.db, &ObjectDataBase::updateNotify);
        QVERIFY(tx->saveData());
        QCOMPARE(m.db.existsSubIndex(0, 0x1800, 6), !edited);
        QCOMPARE(m.value(6), edited ? QString() : QStringLiteral("2"));
        QCOMPARE(m.value(5), edited ? QStringLiteral("150") : QStringLiteral("100"));
        // 5 in both cases: unedited because nothing is written, edited because 5 is the highest
        // sub-index once 6 is deleted.
        QCOMPARE(m.value(0), QStringLiteral("5"));
        QCOMPARE(writes.isEmpty(), !edited);
    }

    void subZeroCountsSubIndexFour()
    {
        Mask m(0x1800, [](ObjectDataBase& db) {
            db.addSubIndex(0, 0x1800, 4,
                           maskfixture::sub(QStringLiteral("Reserved"), 5, QStringLiteral("rw"), QStringLiteral("0")));
        });
        // With 5 removed, 4 is the highest sub-index left, although the form is not what put it
        // there.
        m.tx()->cbEventTimer->setChecked(false);
        QVERIFY(m.form->saveData());
        QCOMPARE(m.value(0), QStringLiteral("4"));
        QCOMPARE(m.subs(), (QList<quint8>{0, 1, 2, 3, 4}));
    }

    void withoutDatabaseNothingHappens()
    {
        TxPdoCommParamMaskForm mask;
        QVERIFY(!mask.loadData());
        QVERIFY(!mask.saveData());
    }
};

// The test class has Q_OBJECT in a source file, so the moc result is included after it. Its name
// follows the source file name and has to change with it.
QTEST_MAIN(TestPdoCommMask)
#include "tst_pdocommmask.moc"
