/*
 * Runs the service masks, forms that add CANopen objects to a line of an object database, against
 * small databases built in memory, and checks what each save writes. A test builds a database and
 * a form together, sets the form's widgets as a user would, calls saveData() and reads the objects
 * back by index and sub-index. New objects come from template databases on disk, so the tests also
 * cover templates that do not open. Message boxes are answered by a helper object that is renewed
 * for each test and records their texts. A test that expects a box must fetch that helper through
 * boxes(), or the cleanup fails it.
 */
#include "guitestsupport.h"
#include "maskfixture.h"

#include "masks/communicationservicemasks.h"
#include "masks/objectclassfactory.h"
#include "masks/objectmasks.h"
#include "masks/pdoservicemaskform.h"
#include "masks/servicetemplate.h"
#include "masks/srdoservicemaskform.h"
#include "textformfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using maskfixture::sub;

// A CANopen line 0 with the objects `indices` as simple variables.
void emptyLine(ObjectDataBase& db, const QList<quint16>& indices = {})
{
    // A failed QVERIFY returns from this helper only, not from the test that called it; the
    // failure is still recorded.
    QVERIFY(db.createNewDataBase());
    db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1"));
    // Each object gets a single sub-index 0 with data type 7 and value 7. Tests rely on both: a
    // value still reading 7 shows the object was left alone, and a data type other than 7 shows it
    // was replaced.
    for (quint16 index : indices)
        QVERIFY(maskfixture::object(db, 0, index, QStringLiteral("Present"), CANopen::Variable,
                                    {{0, sub(QStringLiteral("Present"), 7, QStringLiteral("rw"), QStringLiteral("7"))}}));
}

template <typename Form>
struct Service
{
    // Declared before the form so that it is destroyed after it; the form holds a pointer to this
    // database.
    ObjectDataBase db;
    std::unique_ptr<Form> form;

    explicit Service(const QString& name, const QList<quint16>& present = {})
    {
        emptyLine(db, present);
        open(name);
    }
    // Can be called again on the same database, which replaces the form and shows what a newly
    // opened mask reads back. Database, line and service mode are set before loadData(), which
    // fills the widgets from them.
    void open(const QString& name)
    {
        // The mask gets no parent, so the unique_ptr is its sole owner. A name that yields another
        // class makes the cast null, which the next check reports. With BaseObjectMask as Form any
        // mask passes.
        form.reset(qobject_cast<Form*>(ObjectMasks::createServiceMask(name, nullptr)));
        QVERIFY(form);
        form->setDatabase(&db);
        form->setLine(0);
        form->setServiceMode(true);
        form->loadData();
    }
    QString value(quint16 index, quint8 subIndex = 0) { return db.getSubIndexValue(0, index, subIndex); }
    QList<quint8> subs(quint16 index) { return db.getSubIndices(0, index, 0); }
    // The search starts at 0x1000, so lower indices do not show up in the lists the tests compare.
    QList<quint16> indices() { return db.getIndices(0, 0x1000, 0xFFFF); }
};

// Both ends are included: range(0x1801, 0x1803) gives three indices.
QList<quint16> range(quint16 first, quint16 last)
{
    QList<quint16> list;
    // The counter is an int because a quint16 would wrap to 0 after 0xFFFF and the loop would not
    // end if last were 0xFFFF.
    for (int index = first; index <= last; ++index)
        list << quint16(index);
    return list;
}

// The index is filled in as four lower-case hex digits without prefix, so 0x1A02 appears as
// 0x1a02. Tests compare the whole text, so a change of wording in the masks must be made here too.
const QString kOverwrite = QStringLiteral("The existing index 0x%1 must be overwritten. Proceed?");

}  // namespace

// Qt Test runs each private slot as a test and calls init() and cleanup() around every data row,
// not just once per function. A slot ending in _data supplies the rows for the slot of the same
// name without that ending.
class TestServiceMasks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setUpGuiTestApplication();
        // The path is given as the failure message, so a missing template file is reported once
        // with its location before the tests that need it run.
        QVERIFY2(QFileInfo::exists(ServiceTemplate::servicesPath()), qPrintable(ServiceTemplate::servicesPath()));
        QVERIFY2(QFileInfo::exists(ServiceTemplate::newProjectPath()), qPrintable(ServiceTemplate::newProjectPath()));
    }
    // Every test runs with the boxes answered; one that does not look at
    // them through boxes() expects none.
    void init()
    {
        mAnswers = std::make_unique<DialogAnswerer>();
        mBoxesExpected = false;
    }
    void cleanup()
    {
        // Some tests redirect the template folder. Undoing it here works even when such a test
        // stopped at a failed check, since cleanup() still runs, and the next test finds the
        // normal templates.
        ServiceTemplate::setFolder(QString());
        // The texts are copied because they belong to the answerer, which is destroyed before the
        // comparison. QCOMPARE returns on failure, so destroying it first means it is gone either
        // way.
        const QStringList texts = mAnswers->texts;
        mAnswers.reset();
        if (!mBoxesExpected)
            QCOMPARE(texts, QStringList());
    }

    // ---- every service mask ----

    void everyComboNameHasItsMask_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::newRow("PDO") << "PDO" << "PDOServiceMaskForm";
        QTest::newRow("Heartbeat") << "Heartbeat" << "HeartbeatServiceMaskForm";
        QTest::newRow("SYNC") << "SYNC" << "SyncServiceMaskForm";
        QTest::newRow("SDO Client") << "SDO Client" << "SDOClientMaskForm";
        QTest::newRow("Node Guarding") << "Node Guarding" << "NodeGuardingServiceMaskForm";
        QTest::newRow("Time Stamp") << "Time Stamp" << "TimeCobIdMaskForm";
        QTest::newRow("Emergency") << "Emergency" << "EmergenyServiceMaskForm";
        QTest::newRow("NMT") << "NMT master inhibit time" << "NMTMasterMaskForm";
        QTest::newRow("SRDO") << "SRDO" << "SRDOServiceMaskForm";
        // A name without a service must yield no mask at all; the empty class name stands for
        // that.
        QTest::newRow("none") << "-" << "";
    }

    void everyComboNameHasItsMask()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        std::unique_ptr<BaseObjectMask> mask(ObjectMasks::createServiceMask(name, nullptr));
        // A null mask is turned into a null QString, which compares equal to the empty class name
        // of the last row.
        QCOMPARE(mask ? QString::fromLatin1(mask->metaObject()->className()) : QString(), className);
    }

    // A template that is missing or no database is reported; the save fails
    // and the line stays as it was.
    void aTemplateThatDoesNotOpenFailsTheSave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("broken");
        const QStringList names{"PDO", "Heartbeat", "SYNC", "SDO Client", "Node Guarding", "Time Stamp",
                                "Emergency", "NMT master inhibit time", "SRDO"};
        // Two rows for each mask: an empty folder for the missing template and a folder with
        // unreadable files for the broken one.
        for (const QString& name : names) {
            QTest::newRow(qPrintable(name + " missing")) << name << false;
            QTest::newRow(qPrintable(name + " broken")) << name << true;
        }
    }

    void aTemplateThatDoesNotOpenFailsTheSave()
    {
        QFETCH(QString, name);
        QFETCH(bool, broken);
        QTemporaryDir folder;
        if (broken) {
            // Both template files are spoiled because the masks do not all read the same one; the
            // heartbeat producer, for example, comes from the new-project template.
            for (const char* file : {"objects.data", "mt.data"}) {
                QFile text(folder.filePath(QLatin1String(file)));
                QVERIFY(text.open(QIODevice::WriteOnly));
                text.write("not a project\n");
            }
        }
        ServiceTemplate::setFolder(folder.path());
        // The form class differs from row to row, so the base class is used and the widgets below
        // are looked up by object name. A mask without such a widget is left as it is.
        Service<BaseObjectMask> mask(name);
        // The choices that make each mask add something.
        for (QRadioButton* radio : mask.form->findChildren<QRadioButton*>()) {
            // Without a choice a mask can save successfully without adding anything, as
            // heartbeatWithoutChoiceAddsNothing() shows, and would then have no need of the
            // template.
            if (radio->objectName() == QLatin1String("rbCon") || radio->objectName() == QLatin1String("rbConsumer"))
                radio->setChecked(true);
        }
        if (auto* number = mask.form->findChild<QSpinBox*>(QStringLiteral("spNumber")))
            number->setValue(1);
        // Taken after the form has loaded and been set up, so a difference can only come from the
        // save.
        const auto before = textform::dumpDatabase(mask.db);
        DialogAnswerer& answers = boxes();
        QVERIFY(!mask.form->saveData());
        // One failed save must give exactly one message, however many objects it was about to add.
        QCOMPARE(answers.texts.size(), 1);
        QVERIFY2(answers.texts.first().contains(QStringLiteral("cannot be opened")), qPrintable(answers.texts.first()));
        QVERIFY(answers.texts.first().contains(QDir::toNativeSeparators(folder.path())));
        QCOMPARE(textform::dumpDatabase(mask.db), before);
    }

    // ---- PDO ----

    void transmissionTypesFollowSync_data()
    {
        QTest::addColumn<bool>("sync");
        QTest::addColumn<int>("entries");
        QTest::newRow("no SYNC") << false << 3;
        // With SYNC the types 0 to 240 are offered as well: 241 entries more than the 3 without it
        // make 244.
        QTest::newRow("SYNC") << true << 244;
    }

    void transmissionTypesFollowSync()
    {
        QFETCH(bool, sync);
        QFETCH(int, entries);
        // The presence of object 0x1005 on the line is what counts as SYNC here; its value plays
        // no part in the test.
        Service<PDOServiceMaskForm> mask("PDO", sync ? QList<quint16>{0x1005} : QList<quint16>{});
        QComboBox* types = mask.form->cbTranstype;
        QCOMPARE(types->count(), entries);
        QCOMPARE(types->currentData().toInt(), 254);
        if (sync) {
            // For the synchronous types the position in the list equals the type number, which the
            // checks at 4 and 240 pin down. The preselected type is 254 with and without SYNC.
            QCOMPARE(types->itemText(4), QStringLiteral("4 - synchronous (cyclic every 4th SYNC)"));
            QCOMPARE(types->itemData(240).toInt(), 240);
        }
        // Loading again does not double them.
        mask.form->loadData();
        QCOMPARE(types->count(), entries);
    }

    void aStaticReceivePdoWithoutOptions()
    {
        // The untouched form stands for one receive PDO with number 1. PDO n has its communication
        // object at 0x1400 + n - 1 and its mapping object 0x200 above that, hence 0x1400 and
        // 0x1600.
        Service<PDOServiceMaskForm> mask("PDO");
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.indices(), (QList<quint16>{0x1400, 0x1600}));
        QCOMPARE(mask.subs(0x1400), (QList<quint8>{0, 1, 2}));
        QCOMPARE(mask.value(0x1400, 0), QStringLiteral("2"));
        QCOMPARE(mask.value(0x1400, 1), QStringLiteral("$NODEID+0x200"));
        QCOMPARE(mask.value(0x1400, 2), QStringLiteral("254"));
        QCOMPARE(mask.subs(0x1600), QList<quint8>{0});
        // The whole record is read here because the access type and the implementation field
        // matter too, not just the value.
        ObjectDataBase::SUBINDEX_DATA_T count;
        QVERIFY(mask.db.getSubIndexData(0, 0x1600, 0, count));
        QCOMPARE(count.defaultvalue, QStringLiteral("0"));
        QCOMPARE(count.accesstype, QStringLiteral("const"));
        QCOMPARE(int(count.implementation), 1);
    }

    void transmitPdosWithEventTimer()
    {
        Service<PDOServiceMaskForm> mask("PDO");
        mask.form->cbType->setCurrentIndex(1);
        // Number 2 and count 3 mean PDOs 2 to 4. Transmit PDO n sits at 0x1800 + n - 1, so the run
        // covers 0x1801 to 0x1803, with COB-IDs rising by 0x100 from 0x280.
        mask.form->edtNumber->setText("2");
        mask.form->spCount->setValue(3);
        mask.form->cbEvent->setChecked(true);
        mask.form->spEvent->setValue(100);
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.indices(), range(0x1801, 0x1803) + range(0x1A01, 0x1A03));
        const QStringList cobIds{"$NODEID+0x280", "$NODEID+0x380", "$NODEID+0x480"};
        for (int k = 0; k < 3; ++k) {
            const quint16 comm = quint16(0x1801 + k);
            // Sub-index 0 holds the highest sub-index, not the number of entries: the event timer
            // at 5 makes it 5 although 3 and 4 do not exist.
            QCOMPARE(mask.value(comm, 0), QStringLiteral("5"));
            QCOMPARE(mask.value(comm, 1), cobIds[k]);
            QCOMPARE(mask.value(comm, 5), QStringLiteral("100"));
            QCOMPARE(mask.subs(comm), (QList<quint8>{0, 1, 2, 5}));
            // Each PDO is made from the template's own first PDO.
            QCOMPARE(mask.subs(quint16(comm + 0x200)), QList<quint8>{0});
        }
    }

    void pdoOptionsAndIndices_data()
    {
        // The type is the row in the type box: 0 receive, 1 transmit, 2 receive MPDO, 3 transmit
        // MPDO. The mapping row means static or dynamic for the first two and DAM or SAM for the
        // MPDOs. An inhibit of -1 leaves the option off.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("mapping");
        QTest::addColumn<int>("inhibit");
        QTest::addColumn<QString>("sync");
        QTest::addColumn<quint16>("comm");
        QTest::addColumn<QStringList>("values");     // sub-indices 0, 1, 3, 6 of the communication object
        QTest::addColumn<QStringList>("mappingSubs");  // value of sub-index 0, then whether 1 is there
        // Only PDOs 1 to 4 have a predefined COB-ID. From number 5 on the entry is 0x80000000,
        // where the set bit 31 marks the PDO as not valid.
        QTest::newRow("transmit 5 not valid") << 1 << "5" << 0 << -1 << "" << quint16(0x1804)
                                              << QStringList{"2", "0x80000000", "", ""} << QStringList{"0", "no"};
        // The form takes milliseconds and the object stores multiples of 100 microseconds, so 15
        // becomes 150.
        QTest::newRow("inhibit 15 ms") << 0 << "1" << 1 << 15 << "" << quint16(0x1400)
                                       << QStringList{"3", "$NODEID+0x200", "150", ""} << QStringList{"0", "no"};
        QTest::newRow("sync start") << 1 << "4" << 0 << -1 << "3" << quint16(0x1803)
                                    << QStringList{"6", "$NODEID+0x480", "", "3"} << QStringList{"0", "no"};
        QTest::newRow("transmit MPDO DAM") << 3 << "1" << 0 << -1 << "" << quint16(0x1800)
                                           << QStringList{"2", "$NODEID+0x180", "", ""} << QStringList{"0xff", "yes"};
        QTest::newRow("receive MPDO DAM") << 2 << "1" << 0 << -1 << "" << quint16(0x1400)
                                          << QStringList{"2", "$NODEID+0x200", "", ""} << QStringList{"0xff", "no"};
        // The number field follows C notation: the leading zero makes 020 octal, which is 16, and
        // 0x1800 + 16 - 1 is 0x180F. Sub-index 0 of the mapping is 0xfe for SAM and 0xff for DAM.
        QTest::newRow("SAM, octal number") << 3 << "020" << 1 << -1 << "" << quint16(0x180F)
                             << QStringList{"2", "0x80000000", "", ""} << QStringList{"0xfe", "no"};
    }

    void pdoOptionsAndIndices()
    {
        QFETCH(int, type);
        QFETCH(QString, number);
        QFETCH(int, mapping);
        QFETCH(int, inhibit);
        QFETCH(QString, sync);
        QFETCH(quint16, comm);
        QFETCH(QStringList, values);
        QFETCH(QStringList, mappingSubs);
        Service<PDOServiceMaskForm> mask("PDO");
        mask.form->cbType->setCurrentIndex(type);
        // QComboBox emits activated only for a choice by the user, not for setCurrentIndex(), so
        // the slot is called by hand.
        mask.form->on_cbType_activated(mask.form->cbType->currentText());
        mask.form->edtNumber->setText(number);
        // Set after the type, because a type change gives the mapping box other entries.
        mask.form->cbMapping->setCurrentIndex(mapping);
        mask.form->cbInhibit->setChecked(inhibit >= 0);
        mask.form->spInhits->setValue(qMax(inhibit, 0));
        mask.form->chSyncCounter->setChecked(!sync.isEmpty());
        mask.form->edtSyncCounter->setText(sync);
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.indices(), (QList<quint16>{comm, quint16(comm + 0x200)}));
        // A sub-index that does not exist reads as an empty string, so the separate existence
        // check below is needed to tell a missing inhibit time from an empty one.
        QCOMPARE((QStringList{mask.value(comm, 0), mask.value(comm, 1), mask.value(comm, 3), mask.value(comm, 6)}),
                 values);
        QCOMPARE(mask.db.existsSubIndex(0, comm, 3), inhibit >= 0);
        QCOMPARE(mask.value(quint16(comm + 0x200), 0), mappingSubs[0]);
        QCOMPARE(mask.db.existsSubIndex(0, quint16(comm + 0x200), 1), mappingSubs[1] == QLatin1String("yes"));
    }

    void pdoNumbersOutsideTheRangeAreRefused_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("count");
        QTest::newRow("0") << "0" << 1;
        QTest::newRow("513") << "513" << 1;
        QTest::newRow("no number") << "" << 1;
        // The last PDO is number + count - 1: 511 + 3 - 1 and 2 + 512 - 1 both give 513, one past
        // the limit. The start number alone would pass in both rows.
        QTest::newRow("511 and two more") << "511" << 3;
        QTest::newRow("2 and 511 more") << "2" << 512;
    }

    void pdoNumbersOutsideTheRangeAreRefused()
    {
        QFETCH(QString, number);
        QFETCH(int, count);
        Service<PDOServiceMaskForm> mask("PDO");
        mask.form->edtNumber->setText(number);
        mask.form->spCount->setValue(count);
        DialogAnswerer& answers = boxes();
        QVERIFY(!mask.form->saveData());
        QCOMPARE(answers.texts.size(), 1);
        QVERIFY(answers.texts.first().contains(QStringLiteral("1 to 512")));
        // The range is checked for the whole run before anything is written, so not even the PDOs
        // that would fit are created.
        QVERIFY(mask.indices().isEmpty());
    }

    void pdo512IsTheLast()
    {
        Service<PDOServiceMaskForm> mask("PDO");
        mask.form->cbType->setCurrentIndex(1);
        mask.form->edtNumber->setText("510");
        mask.form->spCount->setValue(3);
        QVERIFY(mask.form->saveData());
        // PDO 510 is 0x1800 + 509 = 0x19FD and PDO 512 is 0x19FF. One more would reach 0x1A00, the
        // mapping object of transmit PDO 1.
        QCOMPARE(mask.indices(), range(0x19FD, 0x19FF) + range(0x1BFD, 0x1BFF));
    }

    // Every object a run would replace is asked about, the mapping too; a
    // declined question stops the run and keeps the PDOs made before it.
    void anOverwriteIsAskedFirst_data()
    {
        QTest::addColumn<quint16>("present");
        QTest::newRow("communication object") << quint16(0x1802);
        QTest::newRow("mapping object") << quint16(0x1A02);
    }

    void anOverwriteIsAskedFirst()
    {
        QFETCH(quint16, present);
        // The existing object belongs to PDO 3 of the run from 2 to 4, so one PDO is complete
        // before the question comes up and one is still to follow.
        Service<PDOServiceMaskForm> mask("PDO", {present});
        mask.form->cbType->setCurrentIndex(1);
        mask.form->edtNumber->setText("2");
        mask.form->spCount->setValue(3);
        DialogAnswerer& answers = boxes();
        answers.answers << QMessageBox::Cancel;
        QVERIFY(!mask.form->saveData());
        QCOMPARE(answers.texts, QStringList{kOverwrite.arg(present, 4, 16, QLatin1Char('0'))});
        // The list is sorted because indices() returns ascending indices, while the existing
        // object falls before 0x1A01 in one row and after it in the other. In the mapping row
        // 0x1802 must be absent: both objects of a PDO are asked about before either is written.
        QList<quint16> kept{0x1801, 0x1A01, present};
        std::sort(kept.begin(), kept.end());
        QCOMPARE(mask.indices(), kept);
        QCOMPARE(mask.value(present), QStringLiteral("7"));
        QVERIFY(!mask.db.existsIndex(0, 0x1803));
        // Answering OK replaces it.
        answers.answers << QMessageBox::Ok << QMessageBox::Ok << QMessageBox::Ok;
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.value(0x1802, 1), QStringLiteral("$NODEID+0x380"));
        QCOMPARE(mask.indices(), range(0x1801, 0x1803) + range(0x1A01, 0x1A03));
    }

    void aTypeChangePausesTheMappingWithoutBlocking()
    {
        Service<PDOServiceMaskForm> mask("PDO");
        mask.form->cbMapping->setCurrentIndex(1);
        QElapsedTimer clock;
        clock.start();
        mask.form->cbType->setCurrentIndex(2);
        // The type change must return at once; the mapping box is enabled again later from the
        // event loop rather than after a sleep.
        QVERIFY(clock.elapsed() < 100);
        QCOMPARE(mask.form->labelMapping->text(), QStringLiteral("MPDO Mode:"));
        // The selected row is kept while the texts change, so row 1 reads SAM for an MPDO and
        // dynamic again for a plain PDO.
        QCOMPARE(mask.form->cbMapping->currentText(), QStringLiteral("SAM"));
        QVERIFY(!mask.form->cbMapping->isEnabled());
        // Polls while events are processed, which is what lets the pause come to its end.
        QTRY_VERIFY(mask.form->cbMapping->isEnabled());
        QVERIFY(mask.form->labelMapping->isEnabled());
        mask.form->cbType->setCurrentIndex(1);
        QCOMPARE(mask.form->cbMapping->currentText(), QStringLiteral("dynamic"));
        // The mask may go while its pause runs.
        mask.form.reset();
        // Keeps the event loop running after the form is gone, so that whatever the second type
        // change left pending comes due here and not in a later test.
        QTest::qWait(150);
    }

    void receiveTypeDisablesTheSyncCounter()
    {
        Service<PDOServiceMaskForm> mask("PDO");
        mask.form->cbType->setCurrentIndex(1);
        mask.form->on_cbType_activated(mask.form->cbType->currentText());
        QVERIFY(mask.form->chSyncCounter->isEnabled());
        mask.form->chSyncCounter->setChecked(true);
        // Going back to a receive type must clear the tick as well as disable the box; a tick left
        // behind would still ask for sub-index 6, which receive PDOs are not offered.
        mask.form->cbType->setCurrentIndex(0);
        mask.form->on_cbType_activated(mask.form->cbType->currentText());
        QVERIFY(!mask.form->chSyncCounter->isEnabled());
        QVERIFY(!mask.form->chSyncCounter->isChecked());
    }

    void theEnergyBusEditionStartsProfileSpecific()
    {
        QCoreApplication::setApplicationName("EnergyBus Quorrel");
        Service<PDOServiceMaskForm> mask("PDO");
        // The application name selects the edition and is shared by the whole process. It is put
        // back before the checks, since a failed one would return and leave it set for the
        // following tests.
        QCoreApplication::setApplicationName("J1939 Varnafold");
        QCOMPARE(mask.form->cbTranstype->currentData().toInt(), 255);
        // The casts give the braced list a single element type; the loop could not deduce one from
        // mixed widget classes.
        for (QWidget* widget : {static_cast<QWidget*>(mask.form->cbTranstype), static_cast<QWidget*>(mask.form->cbInhibit),
                                static_cast<QWidget*>(mask.form->cbEvent), static_cast<QWidget*>(mask.form->chSyncCounter)})
            QVERIFY(!widget->isEnabled());
        // The edition is needed again because the type slot is to run under it. In this edition
        // the options are closed for receive PDOs and open for transmit PDOs.
        QCoreApplication::setApplicationName("EnergyBus Quorrel");
        mask.form->cbType->setCurrentIndex(1);
        mask.form->on_cbType_activated(mask.form->cbType->currentText());
        QCoreApplication::setApplicationName("J1939 Varnafold");
        for (QWidget* widget : {static_cast<QWidget*>(mask.form->cbTranstype), static_cast<QWidget*>(mask.form->cbInhibit),
                                static_cast<QWidget*>(mask.form->cbEvent), static_cast<QWidget*>(mask.form->chSyncCounter)})
            QVERIFY(widget->isEnabled());
    }

    // ---- communication services ----

    void heartbeatConsumers_data()
    {
        QTest::addColumn<int>("consumers");
        QTest::addColumn<QStringList>("values");
        // Each entry holds the node number from bit 16 up and the time in the low 16 bits. 1000 ms
        // is 0x3e8, so node 2 gives 0x20000 + 0x3e8 = 0x203e8.
        QTest::newRow("three") << 3 << QStringList{"3", "0x103e8", "0x203e8", "0x303e8"};
        // Even without consumers sub-index 1 stays, as 0x10000; the time of 1000 set below does
        // not go into it.
        QTest::newRow("none") << 0 << QStringList{"0", "0x10000"};
    }

    void heartbeatConsumers()
    {
        QFETCH(int, consumers);
        QFETCH(QStringList, values);
        Service<HeartbeatServiceMaskForm> mask("Heartbeat");
        // click() also emits clicked, which setChecked() does not, so a slot tied to either signal
        // runs as it would for a user.
        mask.form->rbCon->click();
        QVERIFY(!mask.form->spProd->isEnabled());
        mask.form->spCon->setValue(consumers);
        mask.form->spConTime->setValue(1000);
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.indices(), QList<quint16>{0x1016});
        QStringList stored;
        for (quint8 each : mask.subs(0x1016))
            stored << mask.value(0x1016, each);
        QCOMPARE(stored, values);
        QCOMPARE(mask.db.getSubIndexName(0, 0x1016, 1), QStringLiteral("Consumer heartbeat time $s"));
    }

    void heartbeatProducerComesFromTheNewProjectTemplate_data()
    {
        QTest::addColumn<QString>("edition");
        for (const char* edition : {"CANopen Varnafold", "J1939 Varnafold", "CAN Varnafold", "EnergyBus Quorrel"})
            QTest::newRow(edition) << QString::fromLatin1(edition);
    }
    // The new-project template holds a CANopen line, which every edition
    // reads as a template.
    void heartbeatProducerComesFromTheNewProjectTemplate()
    {
        QFETCH(QString, edition);
        QCoreApplication::setApplicationName(edition);
        Service<HeartbeatServiceMaskForm> mask("Heartbeat", {0x1017});
        mask.form->rbProd->click();
        mask.form->spProd->setValue(500);
        DialogAnswerer& answers = boxes();
        QVERIFY(mask.form->saveData());
        QCOMPARE(answers.texts, QStringList{kOverwrite.arg("1017")});
        QCOMPARE(mask.indices(), QList<quint16>{0x1017});
        QCOMPARE(mask.value(0x1017), QStringLiteral("500"));
        // The object put there beforehand had data type 7. Type 6 shows that the definition came
        // from the template and not only the value. No answer was queued for the question, so the
        // answerer's own default lets the save go on.
        QCOMPARE(mask.db.getSubIndexDataType(0, 0x1017, 0), quint16(6));
        QCoreApplication::setApplicationName("J1939 Varnafold");
    }

    // Choosing neither role is not an error: the save reports success and leaves the line empty.
    void heartbeatWithoutChoiceAddsNothing()
    {
        Service<HeartbeatServiceMaskForm> mask("Heartbeat");
        QVERIFY(mask.form->saveData());
        QVERIFY(mask.indices().isEmpty());
    }

    void syncProducerAndConsumer_data()
    {
        QTest::addColumn<bool>("producer");
        QTest::addColumn<QList<quint16>>("indices");
        QTest::addColumn<QString>("cobId");
        // Bit 30 marks the device as the SYNC producer: 0x40000000 + 0x80. Selecting the producer
        // also ticks the interval, which brings in object 0x1006.
        QTest::newRow("producer") << true << QList<quint16>{0x1005, 0x1006} << "0x40000080";
        QTest::newRow("consumer") << false << QList<quint16>{0x1005} << "0x00000080";
    }

    void syncProducerAndConsumer()
    {
        QFETCH(bool, producer);
        QFETCH(QList<quint16>, indices);
        QFETCH(QString, cobId);
        Service<SyncServiceMaskForm> mask("SYNC");
        (producer ? mask.form->rbProd : mask.form->rbCon)->click();
        QCOMPARE(mask.form->cbSyncInterval->isChecked(), producer);
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.indices(), indices);
        QCOMPARE(mask.value(0x1005), cobId);
        if (producer)
            QCOMPARE(mask.value(0x1006), QStringLiteral("100000"));
    }

    void syncOptionsAskEachObject()
    {
        Service<SyncServiceMaskForm> mask("SYNC", {0x1019});
        mask.form->rbCon->click();
        mask.form->cbSyncWindow->click();
        mask.form->spWindowLength->setValue(50);
        mask.form->cbSyncCounter->click();
        mask.form->spSyncCounter->setValue(12);
        DialogAnswerer& answers = boxes();
        answers.answers << QMessageBox::Cancel;
        QVERIFY(!mask.form->saveData());
        QCOMPARE(answers.texts, QStringList{kOverwrite.arg("1019")});
        // The objects are asked about and written one after the other, so 0x1005 and 0x1007 remain
        // when the question for 0x1019 is declined.
        QCOMPARE(mask.indices(), (QList<quint16>{0x1005, 0x1007, 0x1019}));
        QCOMPARE(mask.value(0x1007), QStringLiteral("50"));
        QCOMPARE(mask.value(0x1019), QStringLiteral("7"));
    }

    void nodeGuarding()
    {
        Service<NodeGuardingServiceMaskForm> mask("Node Guarding", {0x100D});
        mask.form->spGuardTime->setValue(300);
        mask.form->spLifeTime->setValue(3);
        DialogAnswerer& answers = boxes();
        answers.answers << QMessageBox::Cancel;
        QVERIFY(!mask.form->saveData());
        // Unlike the SYNC mask, this one writes nothing if declined: 0x100C is missing although it
        // comes before the object in question. Guard time and life time are thus added together or
        // not at all.
        QCOMPARE(mask.indices(), QList<quint16>{0x100D});
        // The queued Cancel is used up, so the repeated save gets the default answer and goes
        // through.
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.value(0x100C), QStringLiteral("300"));
        QCOMPARE(mask.value(0x100D), QStringLiteral("3"));
    }

    void timeStampInServiceMode()
    {
        Service<TimeCobIdMaskForm> mask("Time Stamp");
        // isHidden() is tested because the form itself is never shown; isVisible() would be false
        // for every widget in it.
        QVERIFY(mask.form->label->isHidden());
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.value(0x1012), QStringLiteral("0x0100"));
    }

    // The same form class serves as the editor for a single existing object, created through the
    // other factory and without service mode. Here it must load the stored value and write it back
    // unchanged.
    void timeStampAsObjectMask()
    {
        ObjectDataBase db;
        emptyLine(db);
        QVERIFY(maskfixture::object(db, 0, 0x1012, "COB-ID time stamp", CANopen::Variable,
                                    {{0, sub("COB-ID time stamp", 7, "rw", "0xC0000123")}}));
        std::unique_ptr<TimeCobIdMaskForm> form(
            qobject_cast<TimeCobIdMaskForm*>(ObjectClassFactory::createMask(0x1012, 0, nullptr)));
        form->setLine(0);
        form->setDatabase(&db);
        QVERIFY(form->loadData());
        // 0xC0000123 has bits 31 and 30 set, for consumer and producer, and the identifier 0x123
        // in its low bits. Clearing the producer leaves 0x80000123.
        QVERIFY(form->cbConsumer->isChecked() && form->cbProducer->isChecked());
        QCOMPARE(form->edtCID->text(), QStringLiteral("0x123"));
        QVERIFY(form->saveData());
        QCOMPARE(db.getSubIndexValue(0, 0x1012, 0), QStringLiteral("0xC0000123"));
        form->cbProducer->setChecked(false);
        QVERIFY(form->saveData());
        QCOMPARE(db.getSubIndexValue(0, 0x1012, 0), QStringLiteral("0x80000123"));
    }

    void emergencyConsumersAndProducer()
    {
        Service<EmergenyServiceMaskForm> mask("Emergency");
        mask.form->rbConsumer->click();
        QVERIFY(!mask.form->cbInhibit->isEnabled());
        mask.form->spConCount->setValue(2);
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.subs(0x1028), (QList<quint8>{0, 1, 2}));
        // Consumer entry n is preset to the emergency COB-ID of node n, 0x80 + n.
        QCOMPARE((QStringList{mask.value(0x1028, 0), mask.value(0x1028, 1), mask.value(0x1028, 2)}),
                 (QStringList{"2", "0x0081", "0x0082"}));
        mask.form->rbProducer->click();
        mask.form->cbInhibit->setChecked(true);
        mask.form->spInhibit->setValue(10);
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.value(0x1014), QStringLiteral("$NODEID+0x80"));
        // Entered in milliseconds and stored in units of 100 microseconds: 10 becomes 100.
        QCOMPARE(mask.value(0x1015), QStringLiteral("100"));
    }

    void nmtInhibitTime()
    {
        Service<NMTMasterMaskForm> mask("NMT master inhibit time");
        mask.form->spNmtInhibit->setValue(1000);
        QVERIFY(mask.form->saveData());
        // The stored number is the entered one divided by 100, so 1000 becomes 10 and 2500 becomes
        // 25. Loading multiplies it again, which the reopened form shows.
        QCOMPARE(mask.value(0x102A), QStringLiteral("10"));
        mask.open("NMT master inhibit time");
        QCOMPARE(mask.form->spNmtInhibit->value(), 1000);
        // With the object present no template is needed.
        ServiceTemplate::setFolder(QStringLiteral("/nonexistent"));
        mask.form->spNmtInhibit->setValue(2500);
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.value(0x102A), QStringLiteral("25"));
    }

    void sdoClients()
    {
        Service<SDOClientMaskForm> mask("SDO Client", {0x1280, 0x1281});
        // The start position is preset to the first one after the two clients present. Position n
        // is index 0x1280 + n - 1, so two more clients from 3 on are 0x1282 and 0x1283.
        QCOMPARE(mask.form->spStartPos->value(), 3);
        mask.form->spNumber->setValue(2);
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.indices(), range(0x1280, 0x1283));
        QCOMPARE(mask.value(0x1283, 1), QStringLiteral("0x80000000"));
        QCOMPARE(mask.value(0x1283, 3), QString());
        // A second run asks before it replaces them.
        DialogAnswerer& answers = boxes();
        answers.answers << QMessageBox::Ok << QMessageBox::Cancel;
        QVERIFY(!mask.form->saveData());
        QCOMPARE(answers.texts, (QStringList{kOverwrite.arg("1282"), kOverwrite.arg("1283")}));
    }

    void sdoClientsEndAt0x12FF_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("added");
        // The last position is start + number - 1, and 128 is the highest, at 0x12FF. 127 with 2
        // ends exactly there, 127 with 3 would need 129.
        QTest::newRow("127 and 2 fit") << 127 << 2 << true;
        QTest::newRow("127 and 3 do not") << 127 << 3 << false;
        QTest::newRow("1 and 127 fit") << 1 << 127 << true;
    }

    void sdoClientsEndAt0x12FF()
    {
        QFETCH(int, start);
        QFETCH(int, number);
        QFETCH(bool, added);
        Service<SDOClientMaskForm> mask("SDO Client");
        mask.form->spStartPos->setValue(start);
        mask.form->spNumber->setValue(number);
        DialogAnswerer& answers = boxes();
        QCOMPARE(mask.form->saveData(), added);
        QCOMPARE(answers.texts.size(), added ? 0 : 1);
        QCOMPARE(mask.indices().size(), added ? number : 0);
        // The last client is at 0x1280 + (start + number - 1) - 1; for 127 and 2 that is 0x12FF.
        if (added)
            QCOMPARE(mask.indices().last(), quint16(0x1280 + start + number - 2));
    }

    // ---- SRDO ----

    void aTransmitSrdo()
    {
        Service<SRDOServiceMaskForm> mask("SRDO");
        QVERIFY(mask.form->chGFC->isEnabled());
        mask.form->cbType->setCurrentIndex(1);
        mask.form->spSct->setValue(25);
        mask.form->spSrvt->setValue(20);
        QVERIFY(mask.form->saveData());
        // SRDO n has its communication object at 0x1300 + n and its mapping 0x80 above it. Here
        // the number counts from the base itself, without the - 1 of the PDOs. 0x13FE and 0x13FF
        // are shared by all SRDOs and come along with the first save.
        QCOMPARE(mask.indices(), (QList<quint16>{0x1301, 0x1381, 0x13FE, 0x13FF}));
        QStringList comm;
        for (quint8 each : mask.subs(0x1301))
            comm << mask.value(0x1301, each);
        // Only SRDO 1 gets COB-IDs derived from the node number: for node 1 they are 0x101 and
        // 0x102. The direction in sub-index 1 is 1 for transmit and 2 for receive.
        QCOMPARE(comm, (QStringList{"6", "1", "25", "20", "254", "0xff + 2 * $NODEID", "0x100 + 2 * $NODEID"}));
        QCOMPARE(mask.subs(0x1381), (QList<quint8>{0, 1, 2, 3, 4}));
        QCOMPARE(mask.value(0x1381, 0), QStringLiteral("4"));
        QCOMPARE(mask.value(0x1381, 4), QStringLiteral("0x0000"));
        QCOMPARE(mask.subs(0x13FF), (QList<quint8>{0, 1}));
    }

    void furtherSrdosGetSignatureEntries()
    {
        Service<SRDOServiceMaskForm> mask("SRDO");
        mask.form->edtNumber->setText("3");
        mask.form->spCount->setValue(2);
        QVERIFY(mask.form->saveData());
        QCOMPARE(mask.indices(), (QList<quint16>{0x1303, 0x1304, 0x1383, 0x1384, 0x13FE, 0x13FF}));
        QCOMPARE(mask.value(0x1303, 1), QStringLiteral("2"));
        QCOMPARE(mask.value(0x1304, 5), QStringLiteral("0x80000000"));
        QCOMPARE(mask.value(0x1304, 6), QStringLiteral("0x80000000"));
        // The sub-index in 0x13FF is the SRDO number. 3 and 4 are added for this run, 1 is there
        // even though SRDO 1 is not, and no entry fills the gap at 2.
        QCOMPARE(mask.subs(0x13FF), (QList<quint8>{0, 1, 3, 4}));
        QCOMPARE(mask.db.getSubIndexDataType(0, 0x13FF, 4), quint16(6));
    }

    void theGfcObject()
    {
        Service<SRDOServiceMaskForm> mask("SRDO");
        mask.form->chGFC->setChecked(true);
        QVERIFY(mask.form->saveData());
        QVERIFY(mask.db.existsIndex(0, 0x1300));
        QVERIFY(mask.form->chGFC->isChecked());
        // Once 0x1300 exists the option is shown ticked and closed, so the object cannot be
        // requested a second time.
        QVERIFY(!mask.form->chGFC->isEnabled());
    }

    void srdoNumbersOutsideTheRangeAreRefused_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("gfc");
        QTest::newRow("0") << "0" << 1 << false;
        // The GFC object does not depend on the SRDO number, so this row makes sure that a refused
        // number also keeps 0x1300 from being written.
        QTest::newRow("0 with GFC") << "0" << 1 << true;
        QTest::newRow("65") << "65" << 1 << false;
        // 63 + 3 - 1 is 65, one past the last SRDO, although the start number is valid.
        QTest::newRow("63 and two more") << "63" << 3 << false;
    }

    void srdoNumbersOutsideTheRangeAreRefused()
    {
        QFETCH(QString, number);
        QFETCH(int, count);
        QFETCH(bool, gfc);
        Service<SRDOServiceMaskForm> mask("SRDO");
        mask.form->edtNumber->setText(number);
        mask.form->spCount->setValue(count);
        mask.form->chGFC->setChecked(gfc);
        DialogAnswerer& answers = boxes();
        QVERIFY(!mask.form->saveData());
        QCOMPARE(answers.texts.size(), 1);
        QVERIFY(answers.texts.first().contains(QStringLiteral("1 to 64")));
        QVERIFY(mask.indices().isEmpty());
    }

    void srdoAsksAboutTheMappingToo()
    {
        Service<SRDOServiceMaskForm> mask("SRDO", {0x1381});
        DialogAnswerer& answers = boxes();
        answers.answers << QMessageBox::Cancel;
        QVERIFY(!mask.form->saveData());
        QCOMPARE(answers.texts, QStringList{kOverwrite.arg("1381")});
        // The communication object is written only after the question about its mapping has been
        // accepted, so a refusal leaves no half-made SRDO.
        QVERIFY(!mask.db.existsIndex(0, 0x1301));
        QCOMPARE(mask.value(0x1381), QStringLiteral("7"));
    }

private:
    // Calling this tells cleanup() that boxes are expected, so the test must check the texts
    // itself. The answerer has been recording since init(), so boxes shown before the call are
    // included. The reference is valid until cleanup() destroys the object.
    DialogAnswerer& boxes()
    {
        mBoxesExpected = true;
        return *mAnswers;
    }

    std::unique_ptr<DialogAnswerer> mAnswers;
    bool mBoxesExpected = false;
};

// Supplies main() with the QApplication that the widgets need. The moc output is included after it
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestServiceMasks)
#include "tst_servicemasks.moc"
