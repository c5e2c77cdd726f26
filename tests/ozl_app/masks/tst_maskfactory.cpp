/*
 * Checks which mask widget the factory builds for an object index and device profile, and how
 * masks behave through their common base class: presets, combo box selection, the overwrite
 * question and saving from the index page. The table-driven tests take their rows from the _data
 * slot of the same name. Tests that need objects fill their own ObjectDataBase with
 * maskfixture::build(), so no stored value passes from one test to another.
 */
#include "guitestsupport.h"
#include "maskfixture.h"
#include "masks/baseobjectmask.h"
#include "masks/objectclassfactory.h"
#include "masks/pdomappingmaskform.h"
#include "objectdictionary/indexform.h"
#include "objectdictionary/objectdictionaryform.h"

#include <QComboBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <memory>

class TestMaskFactory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }

    // Rows sit on both sides of the range borders: 0x1380 and 0x13C1 have no mask, 0x1381 and
    // 0x13C0 just inside them do. An empty class name goes with built = false, and kind is -1
    // unless a mapping mask is expected.
    void createMask_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("profile");
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("built");
        QTest::addColumn<int>("kind");  // of a mapping mask
        const QString mapping = QStringLiteral("PdoMappingMaskForm");
        QTest::newRow("0x1006") << 0x1006 << 401 << "SyncIntervalMaskForm" << true << -1;
        QTest::newRow("0x1012") << 0x1012 << 401 << "TimeCobIdMaskForm" << true << -1;
        QTest::newRow("0x13FF") << 0x13FF << 0 << "SafetyConfigurationSignatureForm" << true << -1;
        QTest::newRow("0x1016") << 0x1016 << 401 << "HeartbeatConsumerMaskForm" << true << -1;
        QTest::newRow("0x1017") << 0x1017 << 401 << "HeartbeatProducerMaskForm" << true << -1;
        QTest::newRow("0x1030") << 0x1030 << 401 << "VersionInformationMaskForm" << true << -1;
        QTest::newRow("0x1380") << 0x1380 << 0 << "" << false << -1;
        // The one mapping class serves three ranges and tells them apart by kind: 2 for 0x1381 to
        // 0x13C0, 0 for 0x1600 to 0x17FF and 1 for 0x1A00 to 0x1BFF.
        QTest::newRow("0x1381") << 0x1381 << 0 << mapping << true << 2;
        QTest::newRow("0x13C0") << 0x13C0 << 0 << mapping << true << 2;
        QTest::newRow("0x13C1") << 0x13C1 << 0 << "" << false << -1;
        QTest::newRow("0x1400") << 0x1400 << 0 << "RxPdoCommParamMaskForm" << true << -1;
        QTest::newRow("0x15FF") << 0x15FF << 0 << "RxPdoCommParamMaskForm" << true << -1;
        QTest::newRow("0x1600") << 0x1600 << 0 << mapping << true << 0;
        QTest::newRow("0x17FF") << 0x17FF << 0 << mapping << true << 0;
        QTest::newRow("0x1800") << 0x1800 << 0 << "TxPdoCommParamMaskForm" << true << -1;
        QTest::newRow("0x19FF") << 0x19FF << 0 << "TxPdoCommParamMaskForm" << true << -1;
        QTest::newRow("0x1A00") << 0x1A00 << 0 << mapping << true << 1;
        QTest::newRow("0x1BFF") << 0x1BFF << 0 << mapping << true << 1;
        QTest::newRow("0x1C00") << 0x1C00 << 0 << "" << false << -1;
        QTest::newRow("0x1F80") << 0x1F80 << 0 << "NMT_1F80_MaskForm" << true << -1;
        QTest::newRow("0x1F81") << 0x1F81 << 0 << "NMT_1F81_MaskForm" << true << -1;
        QTest::newRow("0x1F9F") << 0x1F9F << 0 << "" << false << -1;
        QTest::newRow("0x1FA0") << 0x1FA0 << 0 << "MPDO_ScannerMaskForm" << true << -1;
        QTest::newRow("0x1FCF") << 0x1FCF << 0 << "MPDO_ScannerMaskForm" << true << -1;
        QTest::newRow("0x1FD0") << 0x1FD0 << 0 << "MPDO_DispachterForm" << true << -1;
        QTest::newRow("0x1FFF") << 0x1FFF << 0 << "MPDO_DispachterForm" << true << -1;
        // The same index under two profiles: 0x6000 has a mask with 454 but none with 401, while
        // 0x1000 below gets its mask with or without a profile.
        QTest::newRow("0x6000 profile 401") << 0x6000 << 401 << "" << false << -1;
        QTest::newRow("0x6000 profile 454") << 0x6000 << 454 << "EB_6000_MaskForm" << true << -1;
        QTest::newRow("0x1000") << 0x1000 << 401 << "DeviceTypeMaskForm" << true << -1;
        QTest::newRow("0x1000 no profile") << 0x1000 << 0 << "DeviceTypeMaskForm" << true << -1;
        QTest::newRow("0x2000") << 0x2000 << 0 << "" << false << -1;
    }

    void createMask()
    {
        QFETCH(int, index);
        QFETCH(int, profile);
        QFETCH(QString, className);
        QFETCH(bool, built);
        QFETCH(int, kind);
        QCOMPARE(ObjectClassFactory::maskClassName(quint16(index), quint16(profile)), className);
        // Owns the mask built below, which is thus deleted on each way out of the test, a failed
        // check included.
        QWidget parent;
        BaseObjectMask* mask = ObjectClassFactory::createMask(quint16(index), quint16(profile), &parent);
        QCOMPARE(mask != nullptr, built);
        // Null is a pass here, since the comparison above has already matched it with built; there
        // is nothing further to inspect.
        if (!mask)
            return;
        QCOMPARE(QString::fromLatin1(mask->metaObject()->className()), className);
        QCOMPARE(mask->index(), quint16(index));
        QCOMPARE(mask->parentWidget(), &parent);
        // The else branch catches a row that names a kind although another mask class was built.
        if (auto* mappingMask = qobject_cast<PdoMappingMaskForm*>(mask))
            QCOMPARE(mappingMask->kind(), kind);
        else
            QCOMPARE(kind, -1);
    }

    void aNewMaskStartsWithThePresets()
    {
        std::unique_ptr<BaseObjectMask> mask(ObjectClassFactory::createMask(0x1017, 0, nullptr));
        QVERIFY(mask);
        QCOMPARE(mask->line(), quint8(240));
        QCOMPARE(mask->expertFlag(), false);
        QCOMPARE(mask->serviceMode(), false);
        mask->setExpertFlag(true);
        QCOMPARE(mask->expertFlag(), true);

        ObjectDataBase db;
        QVERIFY(maskfixture::build(db));
        QVERIFY(mask->setDatabase(&db));
        // The refused null stands between the valid database and loadData(), which must still
        // succeed.
        QVERIFY(!mask->setDatabase(nullptr));
        QVERIFY(mask->setLine(0));
        QVERIFY(mask->loadData());
    }

    // row is the number written through the pointer, current the selection of the box afterwards.
    // Without a match row is the item count and the selection stays: for 7 in {1, 2, 3} that is
    // row 3 with item 0 current, which the box chose itself when the first item was added. With
    // equal values the first wins, so 4 in {5, 4, 4} gives row 1.
    void selectComboItemByValue_data()
    {
        QTest::addColumn<QList<int>>("items");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("current");
        QTest::newRow("empty") << QList<int>{} << 3 << false << 0 << -1;
        QTest::newRow("no match") << QList<int>{1, 2, 3} << 7 << false << 3 << 0;
        QTest::newRow("match") << QList<int>{1, 2, 3} << 3 << true << 2 << 2;
        QTest::newRow("first of two") << QList<int>{5, 4, 4} << 4 << true << 1 << 1;
    }

    void selectComboItemByValue()
    {
        QFETCH(QList<int>, items);
        QFETCH(int, value);
        QFETCH(bool, selected);
        QFETCH(int, row);
        QFETCH(int, current);
        QComboBox combo;
        for (int item : items)
            combo.addItem(QString::number(item), item);
        // -5 cannot be a row, so it shows whether the call wrote anything; with a null box it must
        // survive.
        int written = -5;
        QCOMPARE(BaseObjectMask::selectComboItemByValue(&combo, value, &written), selected);
        QCOMPARE(written, row);
        QCOMPARE(combo.currentIndex(), current);
        written = -5;
        QVERIFY(!BaseObjectMask::selectComboItemByValue(nullptr, value, &written));
        QCOMPARE(written, -5);
    }

    // The missing object is paired with Cancel on purpose: had the question been asked, the result
    // would be false.
    void confirmOverwriteAsksOnlyForExistingObjects_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("result");
        QTest::newRow("missing") << 0x1A05 << int(QMessageBox::Cancel) << false << true;
        QTest::newRow("existing, Ok") << 0x1A00 << int(QMessageBox::Ok) << true << true;
        QTest::newRow("existing, Cancel") << 0x1A00 << int(QMessageBox::Cancel) << true << false;
    }

    void confirmOverwriteAsksOnlyForExistingObjects()
    {
        QFETCH(int, index);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, result);
        ObjectDataBase db;
        QVERIFY(maskfixture::build(db));
        std::unique_ptr<BaseObjectMask> mask(ObjectClassFactory::createMask(0x1A00, 0, nullptr));
        mask->setDatabase(&db);
        DialogAnswerer answerer;
        // Queued before the call, because the question is raised and answered inside
        // confirmOverwrite().
        answerer.answers << QMessageBox::StandardButton(answer);
        QCOMPARE(mask->confirmOverwrite(0, quint16(index)), result);
        QCOMPARE(answerer.texts.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(answerer.texts.first(), QStringLiteral("The existing index 0x1a00 must be overwritten. Proceed?"));
            QCOMPARE(answerer.titles.first(), QCoreApplication::applicationName());
        }
    }

    void theIndexPageShowsTheMaskAndSavesIt()
    {
        ObjectDataBase db;
        QVERIFY(maskfixture::build(db));
        ObjectDictionaryForm form;
        form.setDatabase(&db);
        form.lineHandle(0);
        form.gotoIndex(0x1017);
        auto* page = qobject_cast<IndexForm*>(form.currentPage());
        QVERIFY(page);
        auto* mask = page->findChild<BaseObjectMask*>();
        QVERIFY(mask);
        // indexOf() gives -1 for a widget that is not itself a tab page, and the text would then
        // be empty, so this also proves that the mask is a tab of its own.
        QCOMPARE(page->tabWidget->tabText(page->tabWidget->indexOf(mask)), QStringLiteral("Mask"));
        QCOMPARE(mask->line(), quint8(0));
        auto* spin = mask->findChild<QSpinBox*>(QStringLiteral("spValue"));
        QVERIFY(spin);
        QCOMPARE(spin->value(), 1000);
        spin->setValue(1500);
        form.gotoIndex(0x6000);  // moving on saves the page and its mask
        QCOMPARE(db.getSubIndexValue(0, 0x1017, 0), QStringLiteral("1500"));
        // Fetched anew, as the page and mask from before may no longer exist after the move.
        page = qobject_cast<IndexForm*>(form.currentPage());
        QVERIFY(page);
        QVERIFY(!page->findChild<BaseObjectMask*>());
        QCOMPARE(page->tabWidget->count(), 3);
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file and not in
// a header.
QTEST_MAIN(TestMaskFactory)
#include "tst_maskfactory.moc"
