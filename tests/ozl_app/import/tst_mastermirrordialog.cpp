#include "framework/filedialogs.h"
#include "guitestsupport.h"
#include "import/mastermirrordialog.h"
#include "import/mastermirrordialogform.h"
#include "importfixture.h"
#include "objectdatabase.h"
#include "framework/brisaltreewidget.h"
#include "objectdictionary/objectdictionaryform.h"
#include "toolsettings.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace importfixture;

namespace {

// Milliseconds. This is an upper limit and not a delay, because the waiting macros go on as soon
// as their condition holds.
constexpr int kImportTimeout = 30000;

ObjectDataBase::SUBINDEX_DATA_T subOf(ObjectDataBase& db, quint16 index, quint8 sub)
{
    ObjectDataBase::SUBINDEX_DATA_T data;
    db.getSubIndexData(0, index, sub, data);
    return data;
}

void addObject(ObjectDataBase& db, quint16 index)
{
    ObjectDataBase::INDEX_DATA_T object;
    object.name = QStringLiteral("Master object");
    db.addIndex(0, index, object);
}

// The slave fixture with each (from, to) pair of `edits` replaced, saved as `name`.
QString editedSlave(const QTemporaryDir& dir, const QStringList& edits, const QString& name = "slave.eds")
{
    // An empty result stands for a fixture that could not be read or a copy that could not be
    // written.
    QFile in(slaveEds());
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromLatin1(in.readAll());
    // Pairs are applied in order and each replaces every occurrence, so a later pair also sees the
    // text an earlier one put in. With "[1800" to "[1400" the subindex sections such as [1800sub1]
    // move along with the object. A last entry without a partner is ignored.
    for (int i = 0; i + 1 < edits.size(); i += 2)
        text.replace(edits.at(i), edits.at(i + 1));
    const QString path = dir.filePath(name);
    return writeFile(path, text.toLatin1()) ? path : QString();
}

}  // namespace

// Qt Test runs the private slots as tests and feeds each one from the slot of the same name ending
// in _data, if there is one. Helpers such as process() must stay outside the slots section, or
// they would be taken for tests.
class TestMasterMirrorDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }

    void init()
    {
        // Has to come before the dialog is constructed: a new dialog fills its fields from these
        // settings, so values from an earlier test would leak into this one.
        ToolSettings::settings().remove(QStringLiteral("MasterMirrorDialog"));
        mProject = std::make_unique<ObjectDataBase>();
        QVERIFY(buildProject(*mProject));
        mReference = std::make_unique<ObjectDataBase>();
        QVERIFY(mReference->createNewDataBase());
        mDialog = std::make_unique<MasterMirrorDialog>();
        // The dialog gets plain pointers; the databases stay owned by the test object and have to
        // outlive it.
        mDialog->setDatabase(mProject.get());
        mDialog->setReferenceDatabase(mReference.get());
        mDialog->setLine(0);
        // The form belongs to the dialog. Every test that replaces mDialog has to fetch mUi again.
        mUi = mDialog->form();
    }
    void cleanup()
    {
        // The dialog goes first, while both databases it points to still exist; init() replaces
        // those only afterwards.
        mDialog.reset();
        // The handler installed by choosingTheFile() refers to local variables of that test, so it
        // must not stay in place for the next one.
        FileDialogs::setHandler(nullptr);
    }

    // Node 5's TPDO 1 becomes master RPDO 1 on mirrored objects; Revert
    // takes all of it out again.
    void mirrorAndRevert()
    {
        QCOMPARE(mDialog->windowTitle(), QStringLiteral("Master Mirror - Import Slave EDS/DCF"));
        QVERIFY(!mUi->btnRevert->isEnabled());
        mUi->edtFilePath->setText(slaveEds());
        mUi->spNodeId->setValue(5);
        mUi->btnProcess->click();
        // Can be checked right after the click because Process only starts the import; the result
        // arrives through the event loop that the wait below keeps running.
        QVERIFY(mDialog->isImporting());
        QVERIFY(!mUi->btnProcess->isEnabled());
        // The run stays with the node-ID it was started for.
        mUi->spNodeId->setValue(9);
        QTRY_VERIFY_WITH_TIMEOUT(!mDialog->isImporting(), kImportTimeout);

        const QStringList log = mUi->txtOutput->toPlainText().split(QLatin1Char('\n'));
        // The log opens with node-ID 5 although the field shows 9 by now.
        QCOMPARE(log.value(0), QStringLiteral("Reading 'io_slave.eds' for node-ID 5 ..."));
        QVERIFY2(log.contains(QStringLiteral("TPDO 1 (mapping 0x1a00, COB-ID $NODEID+0x180) [slave->master]:")),
                 qPrintable(log.join('\n')));
        QVERIFY(log.contains(QStringLiteral("  0x6000 sub1 - Input 1 (8 bit)")));
        QVERIFY(log.contains(QStringLiteral("  0x6200 sub2 - Output 2 (8 bit)")));
        QVERIFY(log.contains(QStringLiteral("Mirroring 2 object(s) into master starting at 0x2000:")));
        QVERIFY(log.contains(QStringLiteral("  0x6000 -> 0x2000  N5_Read Input  8-Bit")));
        // The slave sends with $NODEID+0x180, which for node 5 is 0x180 + 5 = 0x185. The master
        // has to receive on that same COB-ID, so the slave's TPDO turns into an RPDO here.
        QVERIFY(log.contains(QStringLiteral("  RPDO 1 at 0x1400/0x1600  COB-ID 0x00000185")));
        QCOMPARE(log.last(), QStringLiteral("PDO mirroring done: 1 RPDO(s), 0 TPDO(s) created."));

        QCOMPARE(mProject->getIndexName(0, 0x2000), QStringLiteral("N5_Read Input  8-Bit"));
        QCOMPARE(mProject->getIndexName(0, 0x2001), QStringLiteral("N5_Write Output 8-Bit"));
        // The PDO maps only subindex 1 of 0x6000, yet the mirror has nine subindices: the object
        // is mirrored as a whole.
        QCOMPARE(mProject->getSubIndices(0, 0x2000, 0).size(), 9);
        // The received data is written into the mirror, so its data subindex is writable, while
        // subindex 0 stays read-only.
        QCOMPARE(subOf(*mProject, 0x2000, 1).accesstype, QStringLiteral("rw"));
        QCOMPARE(subOf(*mProject, 0x2000, 0).accesstype, QStringLiteral("ro"));
        QCOMPARE(mProject->getIndexName(0, 0x1400), QStringLiteral("Receive PDO parameter 1 (Node 5)"));
        QCOMPARE(subOf(*mProject, 0x1400, 1).defaultvalue, QStringLiteral("0x00000185"));
        QCOMPARE(subOf(*mProject, 0x1400, 2).defaultvalue, QStringLiteral("254"));
        QCOMPARE(mProject->getIndexName(0, 0x1600), QStringLiteral("Receive PDO Mapping Parameter 1 (Node 5)"));
        QCOMPARE(mProject->getSubIndices(0, 0x1600, 0), (QList<quint8>{0, 1, 2}));
        QCOMPARE(subOf(*mProject, 0x1600, 0).defaultvalue, QStringLiteral("2"));
        QCOMPARE(subOf(*mProject, 0x1600, 0).uplimit, QStringLiteral("2"));
        // A mapping entry holds index, subindex and length in bits: 0x2000, 01, 08 gives
        // 0x20000108. The next entry keeps the slave's subindex, so 0x6200 sub 2 becomes 0x2001
        // sub 2, or 0x20010208.
        QCOMPARE(subOf(*mProject, 0x1600, 1).defaultvalue, QStringLiteral("0x20000108"));
        QCOMPARE(subOf(*mProject, 0x1600, 2).defaultvalue, QStringLiteral("0x20010208"));
        // The list is in order of creation: first the mirrored objects, then the communication and
        // the mapping parameter that refer to them.
        QCOMPARE(mDialog->createdIndices(), (QList<quint16>{0x2000, 0x2001, 0x1400, 0x1600}));
        QVERIFY(mUi->btnRevert->isEnabled());
        QVERIFY(!mUi->btnProcess->isEnabled());

        mUi->btnRevert->click();
        QCOMPARE(mUi->txtOutput->toPlainText().split(QLatin1Char('\n')).last(),
                 QStringLiteral("Reverted: 4 object(s) removed from master OD."));
        for (const quint16 index : {0x2000, 0x2001, 0x1400, 0x1600})
            QVERIFY(!mProject->existsIndex(0, index));
        // The project's own 0x6200 is not on the list of created objects, so Revert leaves it
        // alone.
        QVERIFY(mProject->existsIndex(0, 0x6200));
        // Revert works on the master only. The imported slave stays in the reference database,
        // where the node-ID serves as the line number.
        QVERIFY(mReference->existsIndex(5, 0x6000));
        QVERIFY(!mUi->btnRevert->isEnabled());
        QVERIFY(mUi->btnProcess->isEnabled());
        // The slot is called directly because click() does nothing on a disabled button.
        mDialog->on_btnRevert_clicked();
        QCOMPARE(mUi->txtOutput->toPlainText().split(QLatin1Char('\n')).last(), QStringLiteral("Nothing to revert."));
    }

    // What the slave's PDOs say decides what the master gets.
    void slaveVariants_data()
    {
        // Each row holds text pairs for editedSlave(), the number of objects expected in the
        // master, the last log line and the access type of the mirrored data. The access type
        // stays empty where nothing is created.
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<int>("created");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("access");
        // A third mapping entry for the dummy row. It ends with the [ManufacturerObjects] header
        // because it is put in place of that header, which has to survive.
        const QString entry3 = QStringLiteral("[1A00sub3]\nParameterName=Application object 3\nObjectType=0x7\n"
                                              "DataType=0x0007\nAccessType=rw\nDefaultValue=0x62000208\n"
                                              "PDOMapping=0\n\n[ManufacturerObjects]");
        // Bit 31 of a COB-ID marks a PDO as not valid, so 0x80000180 is a disabled PDO.
        QTest::newRow("disabled COB-ID") << QStringList{"DefaultValue=$NODEID+0x180", "DefaultValue=0x80000180"} << 0
                                         << "No enabled PDOs to mirror." << "";
        // The same bit inside a node-ID expression: it has to be found in the number behind
        // $NODEID+ as well.
        QTest::newRow("disabled node-ID COB-ID")
            << QStringList{"DefaultValue=$NODEID+0x180", "DefaultValue=$NODEID+0x80000180"} << 0
            << "No enabled PDOs to mirror." << "";
        // Turns the slave's TPDO into an RPDO by renaming the sections, the entries in the object
        // lists and the counts. The last pair removes the old NrOfRXPDO=0 line and leaves the
        // NrOfRXPDO=1 written by the pair before it. The master then has to transmit, so its
        // mirrored data is read-only.
        QTest::newRow("receive PDO") << QStringList{"[1800", "[1400", "[1A00", "[1600", "=0x1800", "=0x1400",
                                                    "=0x1A00", "=0x1600", "NrOfTXPDO=1", "NrOfRXPDO=1\nNrOfTXPDO=0",
                                                    "NrOfRXPDO=0\n", ""}
                                     << 4 << "PDO mirroring done: 0 RPDO(s), 1 TPDO(s) created." << "ro";
        // Entry 2 becomes a dummy, 0x0005 with 8 bits, and the real 0x6200 entry moves to subindex
        // 3. The order of the pairs matters: entry3 contains DefaultValue=0x62000208 itself, so
        // replacing that text after the insertion would turn the new entry into a dummy too. The
        // last pair raises the subindex count of the mapping object from 3 to 4.
        QTest::newRow("dummy entry") << QStringList{"DefaultValue=0x62000208", "DefaultValue=0x00050008",
                                                    "[ManufacturerObjects]", entry3, "SubNumber=0x3\nParameterName=TPDO "
                                                    "mapping", "SubNumber=0x4\nParameterName=TPDO mapping"}
                                     << 4 << "PDO mirroring done: 1 RPDO(s), 0 TPDO(s) created." << "rw";
    }
    void slaveVariants()
    {
        QFETCH(QStringList, edits);
        QFETCH(int, created);
        QFETCH(QString, summary);
        QFETCH(QString, access);
        QTemporaryDir dir;
        process(editedSlave(dir, edits), 5);
        const QStringList log = mUi->txtOutput->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(log.last(), summary);
        QCOMPARE(mDialog->createdIndices().size(), created);
        // Revert is offered exactly when the run created something.
        QCOMPARE(mUi->btnRevert->isEnabled(), created > 0);
        // Process stays disabled after a completed run, even one that mirrored nothing.
        QVERIFY(!mUi->btnProcess->isEnabled());
        if (created == 0) {
            QVERIFY(log.contains(QStringLiteral("No objects found in enabled PDOs.")));
            // The report lists a disabled PDO all the same.
            QVERIFY(log.value(2).startsWith(QLatin1String("TPDO 1 (mapping 0x1a00")));
            return;
        }
        for (quint8 sub = 1; sub <= 2; ++sub)
            QCOMPARE(subOf(*mProject, 0x2000, sub).accesstype, access);
        // Read-only mirrors come from a slave that receives, so the mapping lies in the master's
        // transmit range; otherwise it lies in the receive range.
        const quint16 mapping = access == QLatin1String("ro") ? 0x1A00 : 0x1600;
        QCOMPARE(mProject->getSubIndices(0, mapping, 0), (QList<quint8>{0, 1, 2}));
        // Both remaining rows end with the same two entries. In the dummy row the slave's entries
        // 1 and 3 close up to 1 and 2, since the dummy is not carried over.
        QCOMPARE(subOf(*mProject, mapping, 1).defaultvalue, QStringLiteral("0x20000108"));
        QCOMPARE(subOf(*mProject, mapping, 2).defaultvalue, QStringLiteral("0x20010208"));
        if (mapping == 0x1A00) {
            // A transmit PDO has more parameters than a receive PDO. Subindex 4 is reserved in
            // CANopen and is left out.
            QCOMPARE(mProject->getSubIndices(0, 0x1800, 0), (QList<quint8>{0, 1, 2, 3, 5}));
            QCOMPARE(mProject->getIndexName(0, 0x1800), QStringLiteral("Transmit PDO parameter 1 (Node 5)"));
        }
    }

    // A start index that is no index stops the whole run.
    void invalidStartIndex_data()
    {
        // The second row does not fit into 16 bits: cut off, 0x12000 would pass as 0x2000. The
        // third is a proper 16-bit number, but lies in the data type area below the objects.
        QTest::addColumn<QString>("start");
        QTest::newRow("text") << "abc";
        QTest::newRow("beyond 0xFFFF") << "0x12000";
        QTest::newRow("data types") << "0x0020";
    }
    void invalidStartIndex()
    {
        QFETCH(QString, start);
        // Comparing a dump of the whole line catches a stray write at any index, not just at the
        // expected ones.
        const QStringList before = dumpLine(*mProject, 0);
        mUi->edtStartIndex->setText(start);
        process(slaveEds(), 5);
        QCOMPARE(mUi->txtOutput->toPlainText().split(QLatin1Char('\n')).last(),
                 QStringLiteral("Error: invalid start index '%1'.").arg(start));
        QCOMPARE(dumpLine(*mProject, 0), before);
        QVERIFY(!mUi->btnRevert->isEnabled());
    }

    // The mirrored objects take free indices from the start index on; when
    // they do not all fit below 0x10000 none is written.
    void startIndexAtTheEnd_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("taken");  // an index the master uses; 0 none
        QTest::addColumn<bool>("fits");
        // Two objects are mirrored, so 0xFFFF has room for the first only. From 0xFFFE they fit as
        // 0xFFFE and 0xFFFF, unless 0xFFFF is taken, as in the second row.
        QTest::newRow("0xFFFF, two objects") << "0xFFFF" << 0 << false;
        QTest::newRow("0xFFFE, 0xFFFF taken") << "0xFFFE" << 0xFFFF << false;
        QTest::newRow("0xFFFE, two objects") << "0xFFFE" << 0 << true;
    }
    void startIndexAtTheEnd()
    {
        QFETCH(QString, start);
        QFETCH(int, taken);
        QFETCH(bool, fits);
        if (taken != 0)
            addObject(*mProject, quint16(taken));
        // Taken after addObject(), so that the occupied index counts as part of the unchanged
        // state.
        const QStringList before = dumpLine(*mProject, 0);
        mUi->edtStartIndex->setText(start);
        process(slaveEds(), 5);
        const QStringList log = mUi->txtOutput->toPlainText().split(QLatin1Char('\n'));
        if (fits) {
            QVERIFY2(log.contains(QStringLiteral("  0x6200 -> 0xffff  N5_Write Output 8-Bit")), qPrintable(log.join('\n')));
            QCOMPARE(mProject->getIndexName(0, 0xFFFE), QStringLiteral("N5_Read Input  8-Bit"));
            return;
        }
        // The error names the second object. The first one did have a free index, but it is not
        // written either, which the dump below confirms.
        QCOMPARE(log.last(), QStringLiteral("Error: the master has no free index left for 0x6200; nothing is mirrored."));
        QCOMPARE(dumpLine(*mProject, 0), before);
        QVERIFY(mDialog->createdIndices().isEmpty());
        QVERIFY(!mUi->btnRevert->isEnabled());
    }

    // New PDOs go behind the highest slot in use; a full range writes none,
    // the mirrored objects stay and can be reverted.
    void pdoSlots()
    {
        // Slots 1 and 4 are in use, so the new PDO becomes number 5 at 0x1400 + 4 = 0x1404 with
        // its mapping at 0x1604. The gap at 0x1401 and 0x1402 is not filled. The two objects at
        // 0x2000 and 0x2001 push the mirrored ones to 0x2002 and 0x2003.
        addObject(*mProject, 0x1400);
        addObject(*mProject, 0x1403);
        addObject(*mProject, 0x2000);
        addObject(*mProject, 0x2001);
        process(slaveEds(), 5);
        const QStringList log = mUi->txtOutput->toPlainText().split(QLatin1Char('\n'));
        QVERIFY(log.contains(QStringLiteral("  0x6000 -> 0x2002  N5_Read Input  8-Bit")));
        QVERIFY(log.contains(QStringLiteral("  0x6200 -> 0x2003  N5_Write Output 8-Bit")));
        QVERIFY(log.contains(QStringLiteral("  RPDO 5 at 0x1404/0x1604  COB-ID 0x00000185")));
        // The mapping has to name the index the object really got, here 0x2002, and not the start
        // index.
        QCOMPARE(subOf(*mProject, 0x1604, 1).defaultvalue, QStringLiteral("0x20020108"));

        mUi->btnRevert->click();
        // 0x17FF is the last receive mapping index, so a mapping object alone also marks its slot
        // as used. Its offset is 0x17FF - 0x1600 = 511; the next offset, 512, would put the
        // communication parameter at 0x1600, beyond 0x15FF. The slot in the warning is this
        // offset, counted from zero.
        addObject(*mProject, 0x17FF);
        process(slaveEds(), 5);
        QCOMPARE(mUi->txtOutput->toPlainText().split(QLatin1Char('\n')).last(),
                 QStringLiteral("Warning: 1 new RPDO(s) starting at slot 512 exceed the RPDO range (max 0x15FF). "
                                "Nothing written."));
        QCOMPARE(mDialog->createdIndices(), (QList<quint16>{0x2002, 0x2003}));
        QVERIFY(!mProject->existsIndex(0, 0x1404));
        mUi->btnRevert->click();
        QCOMPARE(mUi->txtOutput->toPlainText().split(QLatin1Char('\n')).last(),
                 QStringLiteral("Reverted: 2 object(s) removed from master OD."));
    }

    // Writes the project refuses are reported, not called done.
    void refusedWrites()
    {
        // The block covers the whole run, so the import into the reference database still works
        // while writes to the project fail. A normal run creates four objects, but only two
        // refusals are reported here.
        mProject->setBlocked(true);
        process(slaveEds(), 5);
        mProject->setBlocked(false);
        const QString log = mUi->txtOutput->toPlainText();
        QVERIFY2(log.contains(QLatin1String("Error: the project refused 2 write(s); the mirrored objects are incomplete.")),
                 qPrintable(log));
        QVERIFY(!log.contains(QLatin1String("done")));
        QVERIFY(!mProject->existsIndex(0, 0x2000));
        QVERIFY(mDialog->createdIndices().isEmpty());
        QVERIFY(!mUi->btnRevert->isEnabled());

        // A Revert the project refuses keeps the objects for the next one.
        mDialog = std::make_unique<MasterMirrorDialog>();
        mDialog->setDatabase(mProject.get());
        mDialog->setReferenceDatabase(mReference.get());
        mUi = mDialog->form();
        process(slaveEds(), 5);
        mProject->setBlocked(true);
        mUi->btnRevert->click();
        mProject->setBlocked(false);
        // All four removals are refused, so the count is 0 and the list of created objects is
        // kept. That is why the second click below can remove the same four.
        QVERIFY(mUi->txtOutput->toPlainText().endsWith(
            QLatin1String("Reverted: 0 object(s) removed from master OD.\n"
                          "Error: the project refused to remove 4 object(s); Revert tries again.")));
        QVERIFY(mUi->btnRevert->isEnabled());
        QVERIFY(mProject->existsIndex(0, 0x2000));
        mUi->btnRevert->click();
        QCOMPARE(mUi->txtOutput->toPlainText().split(QLatin1Char('\n')).last(),
                 QStringLiteral("Reverted: 4 object(s) removed from master OD."));
        QVERIFY(!mProject->existsIndex(0, 0x2000));
    }

    // Process checks the databases and the file before it reads anything.
    void processChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("reference");
        QTest::addColumn<QString>("message");
        // An empty message stands for a file that is accepted, and an empty name for a file that
        // is never written. The last two rows show that the suffix is matched without regard to
        // case.
        QTest::newRow("no reference database") << "slave.eds" << false << "Error: no database set.";
        QTest::newRow("missing file") << "" << true << "Error: file '%1' is not readable.";
        QTest::newRow("xdd") << "slave.xdd" << true
                             << "Error: unsupported format. Only EDS and DCF files are supported.";
        QTest::newRow("upper-case EDS") << "SLAVE.EDS" << true << "";
        QTest::newRow("mixed-case DCF") << "slave.Dcf" << true << "";
    }
    void processChecks()
    {
        QFETCH(QString, name);
        QFETCH(bool, reference);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // Without edits this is a plain copy under another name, so the xdd row holds valid EDS
        // text and only its suffix is wrong.
        const QString path = name.isEmpty() ? dir.filePath(QStringLiteral("missing.eds")) : editedSlave(dir, {}, name);
        // The replacement dialog is given no database at all; the one from init() already has
        // both.
        if (!reference) {
            mDialog = std::make_unique<MasterMirrorDialog>();
            mUi = mDialog->form();
        }
        mUi->edtFilePath->setText(path);
        mUi->spNodeId->setValue(7);
        mUi->edtStartIndex->setText(QStringLiteral("0x3000"));
        mUi->btnProcess->click();
        QTRY_VERIFY_WITH_TIMEOUT(!mDialog->isImporting(), kImportTimeout);
        const QStringList log = mUi->txtOutput->toPlainText().split(QLatin1Char('\n'));
        if (!message.isEmpty()) {
            // The whole log is compared, so no "Reading" line may come before the error. Messages
            // without %1 pass through arg() with their text unchanged.
            QCOMPARE(log, QStringList{message.arg(path)});
            QVERIFY(mUi->btnProcess->isEnabled());
            // Settings are stored only for a run that passes the checks, so a rejected path does
            // not become the default of the next dialog.
            QVERIFY(!ToolSettings::settings().contains(QStringLiteral("MasterMirrorDialog/nodeid")));
            return;
        }
        QCOMPARE(log.last(), QStringLiteral("PDO mirroring done: 1 RPDO(s), 0 TPDO(s) created."));
        QVERIFY(mProject->existsIndex(0, 0x3000));
        // A new dialog starts from what Process used.
        MasterMirrorDialog again;
        QCOMPARE(again.form()->edtFilePath->text(), path);
        QCOMPARE(again.form()->spNodeId->value(), 7);
        QCOMPARE(again.form()->edtStartIndex->text(), QStringLiteral("0x3000"));
    }

    // The file dialog's choice is the path and is remembered; a cancel
    // changes nothing.
    void choosingTheFile()
    {
        QString answer = slaveEds();
        QString filter;
        // Stands in for the file dialog. Both variables are captured by reference: the test reads
        // the filter afterwards and changes the answer for the next click.
        FileDialogs::setHandler([&](FileDialogs::Kind, const QString&, const QString&, const QString& f) {
            filter = f;
            return answer;
        });
        mUi->btnSelectFile->click();
        QCOMPARE(filter, QStringLiteral("EDS/DCF Files (*.eds *.dcf)"));
        QCOMPARE(mUi->edtFilePath->text(), slaveEds());
        QCOMPARE(ToolSettings::settings().value(QStringLiteral("MasterMirrorDialog/filepath")).toString(), slaveEds());
        // An empty answer is how a cancelled file dialog reports back.
        answer.clear();
        mUi->btnSelectFile->click();
        QCOMPARE(mUi->edtFilePath->text(), slaveEds());
    }

    // Closing during the import ends the dialog; the import finishes.
    void closingDuringTheImport()
    {
        mUi->edtFilePath->setText(slaveEds());
        mUi->spNodeId->setValue(3);
        mUi->btnProcess->click();
        // Makes sure the dialog is really destroyed in the middle of an import.
        QVERIFY(mDialog->isImporting());
        mDialog.reset();
        // The dialog can no longer be asked whether the import is running, so the reference
        // database is watched instead. The first object may show up before the others, hence the
        // second wait for all six.
        QTRY_VERIFY_WITH_TIMEOUT(mReference->existsIndex(3, 0x6000), kImportTimeout);
        QTRY_COMPARE(mReference->getIndices(3, 0x1000, 0xFFFF).size(), 6);
        // Creating the mirror is the dialog's part, so without it the project stays untouched.
        QVERIFY(!mProject->existsIndex(0, 0x2000));
    }

    // The object dictionary of an NMT master line offers the mirror on its
    // segments; what it creates shows in the tree.
    void theObjectDictionaryOpensTheMirror()
    {
        ObjectDictionaryForm editor;
        editor.setDatabase(mProject.get());
        editor.setReferenceDatabase(mReference.get());
        editor.lineHandle(0);
        QTreeWidgetItem* segment = editor.tree()->topLevelItem(0);
        QVERIFY(segment);
        // Finds the entry by its text. A null result means that the menu does not offer the
        // import, which two of the checks below expect.
        const auto importAction = [&](QMenu* menu) -> QAction* {
            for (QAction* action : menu->actions()) {
                if (action->text() == QLatin1String("Import slave EDS/DCF file"))
                    return action;
            }
            return nullptr;
        };
        std::unique_ptr<QMenu> menu(editor.contextMenuFor(segment));
        QVERIFY(menu);
        QVERIFY(!importAction(menu.get()));
        QVERIFY(mProject->setGeneralSetting(QStringLiteral("nmtmaster"), QStringLiteral("1")));
        // An object's menu holds its edit commands, not the import.
        std::unique_ptr<QMenu> objectMenu(editor.contextMenuFor(editor.objectItem(0x1000)));
        QVERIFY(objectMenu);
        QVERIFY(!importAction(objectMenu.get()));
        // The menu is built again because the earlier one dates from before the line became an NMT
        // master. Its actions belong to it, so it has to live until trigger() is done.
        menu.reset(editor.contextMenuFor(segment));
        QAction* import = importAction(menu.get());
        QVERIFY(import);

        // The dialog is created inside trigger(), so its path and node-ID are handed over through
        // the settings it reads at the start.
        ToolSettings::settings().setValue(QStringLiteral("MasterMirrorDialog/filepath"), slaveEds());
        ToolSettings::settings().setValue(QStringLiteral("MasterMirrorDialog/nodeid"), 5);
        DialogAnswerer answers;
        bool mirrored = false;
        // Called for the dialog that trigger() opens. It has to wait for the import itself, as
        // returning closes the dialog. mirrored stays false if the mirror dialog never appears or
        // the import takes too long.
        answers.dialogs = [&](QDialog* dialog) {
            auto* mirror = qobject_cast<MasterMirrorDialog*>(dialog);
            if (!mirror)
                return int(QDialog::Rejected);
            mirror->form()->btnProcess->click();
            mirrored = QTest::qWaitFor([&] { return !mirror->isImporting(); }, kImportTimeout);
            return int(QDialog::Rejected);
        };
        import->trigger();
        QCOMPARE(answers.dialogTitles, QStringList{QStringLiteral("Master Mirror - Import Slave EDS/DCF")});
        QVERIFY(mirrored);
        QVERIFY(mProject->existsIndex(0, 0x1600));
        // The tree may follow the database with a delay, so the first lookup is repeated until it
        // succeeds.
        QTRY_VERIFY(editor.objectItem(0x2000));
        QVERIFY(editor.objectItem(0x1400));
    }

private:
    // Runs one import from start to finish. On a timeout the macro returns from this helper only;
    // the failure is recorded and the calling test goes on.
    void process(const QString& path, int nodeId)
    {
        mUi->edtFilePath->setText(path);
        mUi->spNodeId->setValue(nodeId);
        mUi->btnProcess->click();
        QTRY_VERIFY_WITH_TIMEOUT(!mDialog->isImporting(), kImportTimeout);
    }

    // Members are destroyed in reverse order, so the dialog, declared after the databases, goes
    // before them.
    std::unique_ptr<ObjectDataBase> mProject;
    std::unique_ptr<ObjectDataBase> mReference;
    std::unique_ptr<MasterMirrorDialog> mDialog;
    MasterMirrorDialogForm* mUi = nullptr;
};

QTEST_MAIN(TestMasterMirrorDialog)
#include "tst_mastermirrordialog.moc"
