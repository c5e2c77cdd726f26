/*
 * Checks how the mask for object 0x13FF computes, shows and stores the signatures of SRDOs. Tests
 * that need the form build a Signatures fixture, put objects into its database, mostly through
 * addSrdo and addSignatures, and then call open(), which creates the form and loads the rows. From
 * there a test asks the form for the bytes or the CRC, or recalculates and reads the table through
 * column(). Tests of the take-over go on to answer its question with a DialogAnswerer and look at
 * what the database holds afterwards.
 */
#include "guitestsupport.h"
#include "maskfixture.h"

#include "masks/objectclassfactory.h"
#include "masks/objectmasks.h"
#include "masks/safetyconfigurationsignatureform.h"
#include "masks/srdoservicemaskform.h"
#include "textformfixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {

using maskfixture::sub;

// SRDO `srdo`: communication values of sub-indices 1 to 6 (a null text
// leaves the sub-index out) and the mapping entries.
bool addSrdo(ObjectDataBase& db, quint8 srdo, const QStringList& comm, const QStringList& mapping)
{
    // Sub-index 0 says 6 even when a null text leaves a parameter out, so a missing COB-ID is a
    // gap in the record and not a shorter record. Entry i lands on sub-index i + 1, so comm[4] is
    // COB-ID 1 on sub-index 5.
    QList<QPair<quint8, maskfixture::Sub>> commSubs{{0, maskfixture::count(QStringLiteral("6"))}};
    for (int i = 0; i < comm.size(); ++i) {
        if (!comm[i].isNull())
            commSubs.append({quint8(i + 1), sub(QStringLiteral("Parameter %1").arg(i + 1), 7, "rw", comm[i])});
    }
    QList<QPair<quint8, maskfixture::Sub>> mapSubs{
        {0, maskfixture::count(QString::number(mapping.size()), "const")}};
    for (int i = 0; i < mapping.size(); ++i)
        mapSubs.append({quint8(i + 1), sub(QStringLiteral("Mapping %1").arg(i + 1), 7, "const", mapping[i])});
    // SRDO 1 becomes 0x1301 for the communication record and 0x1381 for the mapping. The mapping
    // is not created when the first object fails.
    return maskfixture::object(db, 0, quint16(0x1300 + srdo), "SRDO communication", CANopen::Record, commSubs)
        && maskfixture::object(db, 0, quint16(0x1380 + srdo), "SRDO mapping", CANopen::Array, mapSubs);
}

// In order: direction, refresh time, SRVT, transmission type and the two COB-IDs. Changing a value
// other than the transmission type also changes the bytes and the 0xB218 expected below.
const QStringList kExampleComm{"1", "25", "20", "254", "0x101", "0x102"};
const QStringList kExampleMapping{"0x62000108", "0x62010108"};

struct Signatures
{
    ObjectDataBase db;
    // Declared after db so that it is destroyed first, because the form is given a pointer to that
    // database.
    std::unique_ptr<SafetyConfigurationSignatureForm> form;

    Signatures()
    {
        db.createNewDataBase();
        db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1"));
    }
    void open()
    {
        // The factory gets no parent, so the unique_ptr is the owner. Line and database have to be
        // set before loadData() fills the table.
        form.reset(qobject_cast<SafetyConfigurationSignatureForm*>(ObjectClassFactory::createMask(0x13FF, 0, nullptr)));
        form->setLine(0);
        form->setDatabase(&db);
        form->loadData();
    }
    // Column 0 holds the SRDO number and column 1 the signature text. Each row needs an item in
    // the column, as the pointer is used unchecked.
    QStringList column(int column)
    {
        QStringList texts;
        for (int row = 0; row < form->tblCrc->rowCount(); ++row)
            texts << form->tblCrc->item(row, column)->text();
        return texts;
    }
};

bool addSignatures(ObjectDataBase& db, const QStringList& values)
{
    // Value i goes to sub-index i + 1, which is also the SRDO number, so the list describes SRDOs
    // from 1 on without gaps.
    QList<QPair<quint8, maskfixture::Sub>> subs{{0, maskfixture::count(QString::number(values.size()))}};
    for (int i = 0; i < values.size(); ++i)
        subs.append({quint8(i + 1), sub(QStringLiteral("SRDO%1 Signature").arg(i + 1), 6, "rw", values[i])});
    return maskfixture::object(db, 0, 0x13FF, "Safety configuration signature", CANopen::Array, subs);
}

}  // namespace

class TestSignatureMask : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }

    void theCrcIsXmodem()
    {
        // 0x31C3 is the well-known check value of CRC-16/XMODEM for these nine digits. Its start
        // value is 0, so empty input gives 0.
        QCOMPARE(SafetyConfigurationSignatureForm::crc16("123456789"), quint16(0x31C3));
        QCOMPARE(SafetyConfigurationSignatureForm::crc16(QByteArray()), quint16(0));
    }

    void theExampleSrdo()
    {
        Signatures mask;
        QVERIFY(addSrdo(mask.db, 1, kExampleComm, kExampleMapping));
        mask.open();
        bool calculable = false;
        const QByteArray bytes = mask.form->signatureBytes(1, calculable);
        QVERIFY(calculable);
        // Values go in low byte first: 25 becomes 19 00 and 0x101 becomes 01 01 00 00. The
        // transmission type 254 would stand after 14 but is left out. Then come the count 02 and,
        // for each mapping entry, its sub-index and four value bytes, so entry 1 is 01 08 01 00
        // 62.
        QCOMPARE(bytes.toHex(' '), QByteArray("01 19 00 14 01 01 00 00 02 01 00 00 02 01 08 01 00 62 02 08 01 01 62"));
        QCOMPARE(mask.form->calculateSignature(1, calculable), quint16(0xB218));
        mask.form->on_btnRecalc_clicked();
        QCOMPARE(mask.column(0), QStringList{"1"});
        QCOMPARE(mask.column(1), QStringList{"0xb218"});
        QCOMPARE(mask.form->tblCrc->item(0, 0)->flags(), Qt::NoItemFlags);
        QVERIFY(mask.form->tblCrc->item(0, 1)->flags() & Qt::ItemIsEditable);
    }

    // Only the transmission type and sub-index 0 stay out of the signature.
    void whatTheSignatureCovers_data()
    {
        QTest::addColumn<int>("sub");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("changes");
        QTest::newRow("transmission type") << 4 << "1" << false;
        QTest::newRow("direction") << 1 << "2" << true;
        // 25 is 0x19, so 0x119 changes just the high byte. A signature built from the low byte
        // alone would stay the same.
        QTest::newRow("refresh high byte") << 2 << "0x119" << true;
        QTest::newRow("SRVT") << 3 << "21" << true;
        QTest::newRow("COB-ID 2") << 6 << "0x103" << true;
    }

    void whatTheSignatureCovers()
    {
        QFETCH(int, sub);
        QFETCH(QString, value);
        QFETCH(bool, changes);
        Signatures mask;
        QStringList comm = kExampleComm;
        comm[sub - 1] = value;
        QVERIFY(addSrdo(mask.db, 1, comm, kExampleMapping));
        mask.open();
        bool calculable = false;
        // calculable is checked as well, since the result of a failed calculation could also
        // differ from 0xB218 and pass for a change.
        QCOMPARE(mask.form->calculateSignature(1, calculable) != 0xB218, changes);
        QVERIFY(calculable);
    }

    void notCalculableCobIds_data()
    {
        QTest::addColumn<QString>("cobId1");
        QTest::addColumn<QString>("cobId2");
        // Each row spoils one COB-ID and leaves the other usable. The null QString in the last row
        // makes addSrdo leave sub-index 5 out.
        QTest::newRow("formula") << "0xff + 2 * $NODEID" << "0x102";
        QTest::newRow("not valid") << "0x101" << "0x80000000";
        QTest::newRow("zero") << "0" << "0x102";
        QTest::newRow("missing") << QString() << "0x102";
    }

    void notCalculableCobIds()
    {
        QFETCH(QString, cobId1);
        QFETCH(QString, cobId2);
        Signatures mask;
        // SRDO 2 is the only one in the database, so the first table row must be labelled 2: the
        // number follows the object and not the row.
        QVERIFY(addSrdo(mask.db, 2, {"1", "25", "20", "254", cobId1, cobId2}, kExampleMapping));
        mask.open();
        mask.form->on_btnRecalc_clicked();
        QCOMPARE(mask.column(0), QStringList{"2"});
        QCOMPARE(mask.column(1), QStringList{"Cannot be calculated."});
        QCOMPARE(mask.form->tblCrc->item(0, 1)->toolTip(),
                 QStringLiteral("Either a COB-ID is 0 or contains a formular with the node-Id."));
    }

    void srdosOfTheServiceMaskCannotBeCalculated()
    {
        Signatures mask;
        std::unique_ptr<BaseObjectMask> service(ObjectMasks::createServiceMask("SRDO", nullptr));
        service->setDatabase(&mask.db);
        service->setLine(0);
        service->setServiceMode(true);
        service->loadData();
        qobject_cast<SRDOServiceMaskForm*>(service.get())->spCount->setValue(2);
        QVERIFY(service->saveData());
        mask.open();
        QCOMPARE(mask.column(0), (QStringList{"1", "2"}));
        mask.form->on_btnRecalc_clicked();
        QCOMPARE(mask.column(1), (QStringList{"Cannot be calculated.", "Cannot be calculated."}));
    }

    // A mapping count of 255 ends after entry 255.
    void aFullMappingEnds()
    {
        Signatures mask;
        QStringList mapping;
        for (int i = 0; i < 255; ++i)
            mapping << QStringLiteral("0x62000108");
        QVERIFY(addSrdo(mask.db, 1, kExampleComm, mapping));
        mask.open();
        bool calculable = false;
        const QByteArray bytes = mask.form->signatureBytes(1, calculable);
        // Direction, refresh time and SRVT take 4 bytes, the COB-IDs 8, the count 1 and each entry
        // 5, which makes 1288. The fifth byte from the end is the sub-index of the last entry. An
        // 8-bit counter that runs up to and including 255 would wrap to 0 and never finish.
        QCOMPARE(bytes.size(), 4 + 8 + 1 + 255 * 5);
        QCOMPARE(quint8(bytes.at(bytes.size() - 5)), quint8(255));
    }

    void loadShowsTheStoredSignatures()
    {
        Signatures mask;
        // No SRDO is added here, so the rows come from the stored sub-indices. The texts are
        // brought to four lower-case hex digits, and the empty value shows as 0x0000.
        QVERIFY(addSignatures(mask.db, {"0xB218", "0x1ffff", ""}));
        mask.open();
        QCOMPARE(mask.column(0), (QStringList{"1", "2", "3"}));
        QCOMPARE(mask.column(1), (QStringList{"0xb218", "0xffff", "0x0000"}));
        // Loading again replaces the rows.
        mask.form->loadData();
        QCOMPARE(mask.form->tblCrc->rowCount(), 3);
    }

    void applyUpdatesAndAdds()
    {
        Signatures mask;
        QVERIFY(addSrdo(mask.db, 1, kExampleComm, kExampleMapping));
        QVERIFY(addSrdo(mask.db, 3, {"2", "30", "20", "254", "0x105", "0x106"}, kExampleMapping));
        QVERIFY(addSignatures(mask.db, {"0x0000"}));
        mask.open();
        mask.form->on_btnRecalc_clicked();
        QCOMPARE(mask.column(0), (QStringList{"1", "3"}));
        // The expected value for SRDO 3 is read from the table, so the comparison below proves the
        // copying and not the CRC.
        const QString third = mask.column(1).at(1);
        DialogAnswerer answers;
        mask.form->btnTakeOver->click();
        QCOMPARE(answers.texts, QStringList{"Do you really want to take over these values into the sub indices?"});
        // Sub-index 1 existed and is overwritten, while 3 is created. There is no SRDO 2, so no
        // sub-index 2 appears.
        QCOMPARE(mask.db.getSubIndices(0, 0x13FF, 0), (QList<quint8>{0, 1, 3}));
        QCOMPARE(mask.db.getSubIndexValue(0, 0x13FF, 1), QStringLiteral("0xb218"));
        QCOMPARE(mask.db.getSubIndexValue(0, 0x13FF, 3), third);
        QCOMPARE(mask.db.getSubIndexValue(0, 0x13FF, 0), QStringLiteral("1"));
        ObjectDataBase::SUBINDEX_DATA_T added;
        QVERIFY(mask.db.getSubIndexData(0, 0x13FF, 3, added));
        QCOMPARE(added.name, QStringLiteral("SRDO3 Signature"));
        QCOMPARE(added.datatype, quint16(6));
        QCOMPARE(added.accesstype, QStringLiteral("rw"));
    }

    void applySkipsWhatIsNoNumber()
    {
        Signatures mask;
        QVERIFY(addSrdo(mask.db, 1, kExampleComm, kExampleMapping));
        QVERIFY(addSrdo(mask.db, 2, {"1", "25", "20", "254", "0", "0x102"}, kExampleMapping));
        QVERIFY(addSignatures(mask.db, {"0x0001", "0x0002"}));
        mask.open();
        mask.form->on_btnRecalc_clicked();
        // The typed value replaces the calculated 0xb218 and is what gets stored, so the take-over
        // reads the table and does not calculate again. Row 1 shows no number, because COB-ID 1 of
        // SRDO 2 is 0, and its stored 0x0002 stays.
        mask.form->tblCrc->item(0, 1)->setText("0x1234");
        DialogAnswerer answers;
        mask.form->on_btnTakeOver_clicked();
        QCOMPARE(mask.db.getSubIndexValue(0, 0x13FF, 1), QStringLiteral("0x1234"));
        QCOMPARE(mask.db.getSubIndexValue(0, 0x13FF, 2), QStringLiteral("0x0002"));
    }

    void cancelWritesNothing()
    {
        Signatures mask;
        QVERIFY(addSrdo(mask.db, 1, kExampleComm, kExampleMapping));
        QVERIFY(addSignatures(mask.db, {"0x0000"}));
        mask.open();
        mask.form->on_btnRecalc_clicked();
        // Taken while the table shows 0xb218 and the database still holds 0x0000, so a write
        // despite the cancel would show in the second dump.
        const auto before = textform::dumpDatabase(mask.db);
        DialogAnswerer answers;
        // The answer has to be queued before the handler asks. Without one, as in the tests above,
        // the values are written.
        answers.answers << QMessageBox::Cancel;
        mask.form->on_btnTakeOver_clicked();
        QCOMPARE(answers.texts.size(), 1);
        QCOMPARE(textform::dumpDatabase(mask.db), before);
        // The object page's save writes nothing either.
        QVERIFY(mask.form->saveData());
        QCOMPARE(textform::dumpDatabase(mask.db), before);
    }
};

QTEST_MAIN(TestSignatureMask)
#include "tst_signaturemask.moc"
