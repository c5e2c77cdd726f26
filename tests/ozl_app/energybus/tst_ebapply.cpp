/*
 * Checks what Apply on the EnergyBus page does to a project. A test loads settings into a page,
 * creates a WizardAnswer, runs Apply and then compares the database, the recorded dialog titles
 * and the message texts with what is expected; two tests do this inside a whole program window.
 * The WizardAnswer has to exist before Apply starts, because it answers the comparison while Apply
 * waits. Tests that need an altered template point EBQuorrel at a copy in a temporary directory;
 * that path is shared by all pages, so cleanup resets it after each case.
 */
#include "ccompiler.h"
#include "compare/projectdiffdialog.h"
#include "ctext.h"
#include "ebfixture.h"
#include "energybus/ebtemplateaccess.h"
#include "generationrun.h"
#include "shell/programwindow.h"
#include "textformfixture.h"
#include "windowfixture.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace ebfixture;

namespace {

// Compared with the recorded dialog titles, which shows both that the comparison opened and that
// no other dialog did.
const QString kWizardTitle = QStringLiteral("Objects comparison after applying EnergyBus Quor Rel settings.");

// Expert switches the wizard to its expert mode before closing it, so no objects are handed over
// by the apply itself.
enum class Answer { Accept, Reject, Expert };

// Answers the comparison wizard of an apply; message boxes are recorded.
struct WizardAnswer : DialogAnswerer
{
    explicit WizardAnswer(Answer answer)
    {
        // The answer is captured by value because the constructor's parameter is gone when a
        // dialog opens. A dialog other than the comparison is rejected. For the comparison the
        // wizard's own slots run and its result is returned, so Apply sees what the button really
        // set.
        dialogs = [answer](QDialog* dialog) {
            auto* wizard = qobject_cast<ProjectDiffDialog*>(dialog);
            if (!wizard)
                return int(QDialog::Rejected);
            if (answer == Answer::Reject) {
                wizard->on_btnReject_clicked();
            } else if (answer == Answer::Expert) {
                wizard->on_btnExpert_clicked();
                wizard->on_pushButton_clicked();
            } else {
                wizard->on_btnAccept_clicked();
            }
            return wizard->result();
        };
    }
};

QString value(ObjectDataBase& db, quint16 index, quint8 sub)
{
    return db.existsSubIndex(0, index, sub) ? db.getSubIndexValue(0, index, sub) : QStringLiteral("<none>");
}

// The template's transmit PDOs of a kind.
QList<quint16> templateTpdos(const QString& kind)
{
    ObjectDataBase templ;
    // An unreadable template gives an empty list. Callers must check for that first, since a loop
    // over no PDOs would pass without testing anything.
    if (!templ.openDataBase(EBQuorrel::templatePath(), true))
        return {};
    QList<quint16> tpdos;
    for (quint16 index : EBTemplate::classObjects(&templ, kind)) {
        // CANopen keeps the communication parameters of transmit PDOs in 0x1800 to 0x19FF; the
        // other objects of the kind are left out.
        if (index >= 0x1800 && index <= 0x19FF)
            tpdos << index;
    }
    return tpdos;
}

} // namespace

// Apply builds the EnergyBus objects of line 0, shows them in the
// comparison wizard and hands them to the project on accept only.
class TestEBApply : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setUpEnergyBusApplication();
        // Apply reads its objects from this template, so a missing file is reported here once with
        // its path instead of as a failure in each test.
        QVERIFY2(QFileInfo::exists(EBQuorrel::templatePath()), qPrintable(EBQuorrel::templatePath()));
    }
    // Runs after every test function and every data row, so a template path set by one case does
    // not reach the next.
    void cleanup() { EBQuorrel::setTemplatePath(QString()); }

    void controllerAndBatteries()
    {
        PageFixture fixture(deviceList({"1 EnergyBus Controller", "2 Battery", "3 Battery"})
                            + QStringList{"user_changeable=1", "modificationWithoutApply=1"});
        ObjectDataBase& db = fixture.db;
        WizardAnswer answer(Answer::Accept);
        fixture.page->on_btnApply_clicked();
        QCOMPARE(answer.dialogTitles, QStringList{kWizardTitle});
        QCOMPARE(answer.texts, QStringList());

        QCOMPARE(value(db, 0x1000, 0), QStringLiteral("0x030101c6"));
        // The sub-index in 0x6000 is the device's number in the list: the controller is 1 and the
        // batteries are 2 and 3, both with the same type value.
        QCOMPARE(value(db, 0x6000, 1), QStringLiteral("0x01000104"));
        QCOMPARE(value(db, 0x6000, 2), QStringLiteral("0x01000106"));
        QCOMPARE(value(db, 0x6000, 3), QStringLiteral("0x01000106"));
        QCOMPARE(db.getSubIndexName(0, 0x6000, 2), QStringLiteral("Battery"));
        QCOMPARE(db.getEnergyBusSetting("int_offset_ebc"), QStringLiteral("1"));
        // With batteries at numbers 2 and 3 the stored offset is 3, the number of the later one.
        QCOMPARE(db.getEnergyBusSetting("int_offset_bat"), QStringLiteral("3"));
        QCOMPARE(db.getEnergyBusSetting("modificationWithoutApply"), QStringLiteral("0"));
        QCOMPARE(db.getGeneralSetting("lss_supported"), QStringLiteral("1"));
        QCOMPARE(db.getGeneralSetting("nmtmaster"), QStringLiteral("1"));
        QCOMPARE(db.getDescriptionSetting("LSS_Supported"), QStringLiteral("1"));
        QCOMPARE(db.getGeneralSetting("event_pdo"), QStringLiteral("1"));
        // The second battery's sub-objects of its own objects read as battery 2.
        QCOMPARE(db.getSubIndexName(0, 0x6100, 3), QStringLiteral("Type of battery 2"));
        // Sub-indices of the battery objects follow the device numbers too, so number 1, the
        // controller, has no entry here.
        QVERIFY(!db.existsSubIndex(0, 0x6100, 1));

        // Each battery transmits its own sub-objects on PDOs I and I + 1.
        const QList<quint16> tpdos = templateTpdos("bat");
        QVERIFY(!tpdos.isEmpty());
        for (quint16 tpdo : tpdos) {
            const quint16 second = quint16(tpdo + 1);
            QVERIFY(db.existsIndex(0, tpdo) && db.existsIndex(0, second));
            // Sub-index 1 of a PDO's communication object is its COB-ID, so the second battery
            // sends on the identifier directly after the first one's.
            QCOMPARE(CText::toSigned(value(db, second, 1)), CText::toSigned(value(db, tpdo, 1)) + 1);
            // A transmit PDO's mapping object lies 0x200 above its communication object, for
            // example 0x1A11 for 0x1811.
            const quint16 mapping = quint16(tpdo + 0x200);
            const QList<quint8> entries = db.getSubIndices(0, mapping, 1);
            QVERIFY(!entries.isEmpty());
            QCOMPARE(db.getSubIndices(0, quint16(mapping + 1), 1), entries);
            for (quint8 entry : entries) {
                const qint64 first = CText::toSigned(value(db, mapping, entry));
                const qint64 next = CText::toSigned(value(db, quint16(mapping + 1), entry));
                // A mapping entry holds the object index in its upper 16 bits, then the sub-index,
                // then the length in bits. For example, 0x61000208 and 0x61000308 name sub-indices
                // 2 and 3, and with that byte masked out both are 0x61000008: the same object and
                // length for both batteries.
                QCOMPARE((first >> 8) & 0xFF, 2);
                QCOMPARE((next >> 8) & 0xFF, 3);
                QCOMPARE(first & ~0xFF00LL, next & ~0xFF00LL);
            }
        }

        // Sub-index 0 of an array or record names its highest sub-index.
        for (quint16 index : db.getIndices(0, 0x1000, 0xFFFF)) {
            ObjectDataBase::INDEX_DATA_T record;
            QVERIFY(db.getIndexData(0, index, record));
            // In 0x1003 sub-index 0 counts the recorded errors, and in a receive PDO mapping it
            // counts the active entries, so neither has to name the highest sub-index. Plain
            // variables have no such count at all.
            if (index == 0x1003 || (index >= 0x1600 && index <= 0x17FF)
                || (record.objecttype != CANopen::Array && record.objecttype != CANopen::Record))
                continue;
            QCOMPARE(value(db, index, 0), QString::number(db.getSubIndices(0, index, 0).last()));
        }
        // Retries while events are processed, since the blinking need not have ended by the time
        // Apply returns.
        QTRY_VERIFY(!fixture.page->isBlinking());
    }

    void controllerObjects_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("values");  // "index/sub=value", "<none>": missing

        const QStringList network = deviceList({"1 EnergyBus Controller", "2 Battery", "3 Battery", "4 Display"});
        // Four own devices of at most six leave two external ones. 0x1028 and 0x1F85 then have 1 +
        // 2 = 3 entries and 0x1016 has 2 + 2 = 4. A heartbeat entry holds the node in bits 16 to
        // 23 and the time in milliseconds below: 0x7c012c is node 0x7C with 300 ms. The emergency
        // identifier is 0x80 plus the node, so node 0x7C gives 0xfc. Bit 31 in 0x80000000 marks an
        // entry as unused.
        QTest::newRow("worked example")
            << network + QStringList{"ebc_max_dev_number=6"}
            << QStringList{"1005/0=0x40000080", "1006/0=100000", "1016/1=0x7c012c", "1016/2=0x7f012c", "1016/3=0x0",
                           "1016/4=0x0", "1016/5=<none>", "1016/0=4", "1028/1=0xfc", "1028/2=0xff",
                           "1028/3=0x80000000", "1028/4=<none>", "1281/1=0x80000000", "1282/0=<none>",
                           "1f85/3=0x00000000", "1f85/4=<none>", "1f88/3=0x00000000", "1f88/0=3"};
        // In a charger bit 30 of 0x1005 is clear, so the device does not produce SYNC. Node 1
        // takes the first place in both lists, as 0x1012c and 0x80 + 1 = 0x81, and node 0x7C moves
        // to the second.
        QTest::newRow("in a charger")
            << network + QStringList{"ebc_max_dev_number=6", "ebc_in_charger=1"}
            << QStringList{"1005/0=0x00000080", "1016/1=0x1012c", "1016/2=0x7c012c", "1028/1=0x81", "1028/2=0xfc"};
        // With no maximum there are no external devices, so 0x1F85 has a single entry and 0x1281
        // is absent. 0x1016 still has three entries, one more than the two that are filled.
        QTest::newRow("no network maximum")
            << network << QStringList{"1016/3=0x0", "1016/4=<none>", "1028/1=0xfc", "1281/0=<none>", "1f85/1=0x00000000",
                                      "1f85/2=<none>"};
        // The maximum may be written in hexadecimal: 0x08 leaves 8 - 4 = 4 external devices, hence
        // 2 + 4 = 6 heartbeat entries and SDO client objects up to 0x1283.
        QTest::newRow("hexadecimal maximum")
            << network + QStringList{"ebc_max_dev_number=0x08"}
            << QStringList{"1016/6=0x0", "1016/7=<none>", "1028/5=0x80000000", "1283/0=3", "1284/0=<none>"};
        // A maximum of 2 with four listed devices is accepted and counts as no external devices,
        // not as a negative number.
        QTest::newRow("maximum below the devices")
            << network + QStringList{"ebc_max_dev_number=2"}
            << QStringList{"1016/3=0x0", "1016/4=<none>", "1028/1=0xfc", "1028/2=<none>", "1281/0=<none>"};
    }
    void controllerObjects()
    {
        QFETCH(QStringList, settings);
        QFETCH(QStringList, values);
        PageFixture fixture(settings);
        WizardAnswer answer(Answer::Accept);
        fixture.page->on_btnApply_clicked();
        QCOMPARE(answer.texts, QStringList());
        for (const QString& expected : values) {
            // "1016/1=0x7c012c" splits into index 1016, read as hexadecimal, sub-index 1, read as
            // decimal, and the value. Values are compared as text, so "0x0" and "0x00000000"
            // differ. The position is added to both sides so that a failure names the object.
            const QStringList parts = expected.split(QRegularExpression("[/=]"));
            const quint16 index = quint16(parts.at(0).toUInt(nullptr, 16));
            QCOMPARE(value(fixture.db, index, quint8(parts.at(1).toUInt())) + " at " + parts.at(0) + "/" + parts.at(1),
                     parts.at(2) + " at " + parts.at(0) + "/" + parts.at(1));
        }
    }

    void externalDevices()
    {
        // Of three batteries in the network one is the project's own, which leaves two external
        // ones. They take sub-indices 0x80 (128) and 0x81, so 0x82 must not exist.
        PageFixture fixture(deviceList({"1 EnergyBus Controller", "2 Battery"})
                            + QStringList{"ebc_max_dev_number=4", "ebc_max_bat_number=3"});
        ObjectDataBase& db = fixture.db;
        WizardAnswer answer(Answer::Accept);
        fixture.page->on_btnApply_clicked();
        QCOMPARE(answer.texts, QStringList());
        QCOMPARE(db.getEnergyBusSetting("ext_start_pos_bat"), QStringLiteral("128"));
        QCOMPARE(db.getSubIndexName(0, 0x6100, 0x80), QStringLiteral("Type of battery 1 - external"));
        QCOMPARE(db.getSubIndexName(0, 0x6100, 0x81), QStringLiteral("Type of battery 2 - external"));
        QVERIFY(!db.existsSubIndex(0, 0x6100, 0x82));
        QCOMPARE(db.getSubIndexName(0, 0x6000, 0x81), QStringLiteral("Battery Pack - external"));
        ObjectDataBase::SUBINDEX_DATA_T request;
        QVERIFY(db.getSubIndexData(0, 0x6105, 0x80, request));
        QCOMPARE(request.accesstype, QStringLiteral("rww"));
        QCOMPARE(request.pdomapping.toUInt(), uchar(3));

        const QList<quint16> tpdos = templateTpdos("bat");
        QVERIFY(!tpdos.isEmpty());
        for (quint16 tpdo : tpdos) {
            // What an external battery transmits is received here, so each transmit PDO of the
            // template gets a receive PDO 0x400 lower, for example 0x1411 for 0x1811, with its
            // mapping 0x200 above that at 0x1611. The second battery uses the next number.
            const quint16 first = quint16(tpdo - 0x400);
            QVERIFY(db.existsIndex(0, first));
            QVERIFY(db.existsIndex(0, quint16(first + 0x200)));
            QVERIFY(!db.getIndexName(0, first).contains(QLatin1String(" 2.")));
            QVERIFY2(db.getIndexName(0, quint16(first + 1)).contains(QLatin1String(": 2.")),
                     qPrintable(db.getIndexName(0, quint16(first + 1))));
            // The second external battery's mapping has its entries in place, but sub-index 0 is
            // 0, so none of them is active.
            QCOMPARE(value(db, quint16(first + 0x201), 0), QStringLiteral("0"));
            QCOMPARE(db.getSubIndices(0, quint16(first + 0x201), 1).size(), db.getSubIndices(0, quint16(tpdo + 0x200), 1).size());
        }
    }

    // Nothing of the project changes unless the comparison is accepted.
    void refusedOrRejectedLeavesTheProject_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("templateFault");
        QTest::addColumn<bool>("compared");
        QTest::addColumn<QString>("message");

        // The two offsets are set to values of their own, so an Apply that rewrote them before
        // refusing would show up in the database dump.
        const QStringList controller = deviceList({"1 EnergyBus Controller", "2 Battery"})
                                       + QStringList{"int_offset_mcu=5", "ext_start_pos_bat=9",
                                                     "modificationWithoutApply=1"};
        QTest::newRow("rejected") << controller << QString() << true << QString();
        QTest::newRow("security devices without a security function")
            << controller + QStringList{"ebc_max_sec_number=2"} << QString() << false
            << "Cannot apply configuration. Add a security extension to the EBC in order to use security devices in "
               "the network.";
        // Cut to eight bits, 256 would be 0 and pass for no maximum; the number has to be checked
        // before any such narrowing.
        QTest::newRow("256 devices are not 'unset'")
            << controller + QStringList{"ebc_max_dev_number=256"} << QString() << false
            << "Cannot apply configuration. \"Max. number of devices in network\" must be a number from 0 to 126, "
               "not \"256\".";
        QTest::newRow("a count that is no number")
            << controller + QStringList{"ebc_max_bat_number=two"} << QString() << false
            << "Cannot apply configuration. \"Max. number of batteries in network\" must be a number from 0 to 255, "
               "not \"two\".";
        // One battery is the project's own, so the maxima ask for 99 external batteries and 40
        // external displays, 139 in all. External sub-indices start at 0x80, and 127 of them end
        // at 0xFE.
        QTest::newRow("more external devices than sub-indices")
            << controller + QStringList{"ebc_max_dev_number=126", "ebc_max_bat_number=100", "ebc_max_hmi_number=40"}
            << QString() << false
            << "Cannot apply configuration. The network maxima ask for 139 external devices; the controller handles "
               "at most 127.";
        // A stored count that no list can hold, and a kind no device has.
        for (const char* count : {"99999", "-1", "abc", "17"}) {
            QStringList settings = controller;
            // Only the count is replaced; the two device items stay, so the refusal comes from the
            // count alone. 17 is the first number above the limit.
            settings.replaceInStrings(QRegularExpression("^device_cnt=.*"), QStringLiteral("device_cnt=") + count);
            QTest::newRow(qPrintable(QStringLiteral("device count %1").arg(count)))
                << settings << QString() << false
                << QStringLiteral("Cannot apply configuration. The device count \"%1\" is not a number from 0 to 16.")
                       .arg(count);
        }
        QTest::newRow("unknown device kind")
            << deviceList({"1 EnergyBus Controller", "2 Flux Capacitor"}) << QString() << false
            << "Cannot apply configuration. The device \"2 Flux Capacitor\" is of no known kind.";
        // Kind names are matched with their letter case, so "battery" is not taken for "Battery".
        QTest::newRow("a kind name in other letter case")
            << deviceList({"1 battery"}) << QString() << false
            << "Cannot apply configuration. The device \"1 battery\" is of no known kind.";
        // The expected message holds a temporary path that is known only at run time, so the test
        // fills it in.
        QTest::newRow("no template") << controller << "missing" << false << "";
        QTest::newRow("a template without a mapping object")
            << controller + QStringList{"ebc_max_dev_number=4", "ebc_max_bat_number=2"} << "mapping" << false
            << "Cannot apply configuration. The EnergyBus template has no mapping object 0x1a11 for its transmit PDO "
               "0x1811.";
    }
    void refusedOrRejectedLeavesTheProject()
    {
        QFETCH(QStringList, settings);
        QFETCH(QString, templateFault);
        QFETCH(bool, compared);
        QFETCH(QString, message);

        // Outlives the page fixture, so an altered template file is still there when Apply reads
        // it.
        QTemporaryDir dir;
        if (templateFault == QLatin1String("missing")) {
            EBQuorrel::setTemplatePath(dir.filePath("absent.data"));
            message = "Cannot apply configuration. The EnergyBus template " + QDir::toNativeSeparators(dir.filePath("absent.data"))
                      + " cannot be opened.";
        } else if (templateFault == QLatin1String("mapping")) {
            ObjectDataBase broken;
            QVERIFY(broken.openDataBase(EBQuorrel::templatePath(), true));
            // The object is removed from a copy saved in the temporary directory; the real
            // template file is not written. The transmit PDO 0x1811 stays and so lacks its
            // mapping.
            QVERIFY(broken.deleteIndex(0, 0x1A11, false));
            QVERIFY(broken.saveDatabase(dir.filePath("broken.data")));
            EBQuorrel::setTemplatePath(dir.filePath("broken.data"));
        }
        PageFixture fixture(settings);
        // An attribute edit not saved yet (a count read as 0 lists no
        // device, a device of no known kind has no attributes).
        QComboBox* edited = nullptr;
        if (fixture.tree()->topLevelItemCount() >= 2) {
            fixture.click(2);
            edited = comboAt(fixture.page->form()->tbVirtualConfig);
        }
        if (edited)
            edited->setCurrentIndex(1);
        // Taken after the edit, so a difference can only come from Apply. The unsaved edit must be
        // neither written to the project nor lost from the page, which is why the combo box is
        // checked again at the end.
        const auto before = textform::dumpDatabase(fixture.db);
        WizardAnswer answer(Answer::Reject);
        fixture.page->on_btnApply_clicked();
        QCOMPARE(answer.dialogTitles, compared ? QStringList{kWizardTitle} : QStringList());
        QCOMPARE(answer.texts, message.isEmpty() ? QStringList() : QStringList{message});
        QVERIFY(textform::dumpDatabase(fixture.db) == before);
        if (edited)
            QCOMPARE(comboAt(fixture.page->form()->tbVirtualConfig)->currentIndex(), 1);
    }

    // In the window: Apply of a project whose stored device count no list
    // holds says why and changes nothing.
    void windowRefusesABadDeviceCount()
    {
        WindowFixture program({"ozl", "-hidden"}, QStringLiteral("1"));
        program.database.setEnergyBusSetting("device_cnt", "99999");
        program.database.setEnergyBusSetting("device_1", "1 Battery");
        auto* page = qobject_cast<EBQuorrel*>(program.window->page(QStringLiteral("EnergyBus Device Settings")));
        QVERIFY(page);
        // The page may load its list a little later, so this waits. Although the stored count is
        // 99999, only the one stored device is listed.
        QTRY_COMPARE(page->form()->trDevices->topLevelItemCount(), 1);
        const auto before = textform::dumpDatabase(program.database);
        // Accepting makes the test stricter: if the comparison opened by mistake, its objects
        // would reach the project and change the dump.
        WizardAnswer answer(Answer::Accept);
        page->form()->btnApply->click();
        QCOMPARE(answer.dialogTitles, QStringList());
        QCOMPARE(answer.texts, QStringList{"Cannot apply configuration. The device count \"99999\" is not a number "
                                           "from 0 to 16."});
        QVERIFY(textform::dumpDatabase(program.database) == before);
    }

    // A receive PDO number past 0x1FF would land on the mapping objects: it
    // is left out, and the user is told.
    void receivePdosPastTheLastNumberAreSkipped()
    {
        QTemporaryDir dir;
        ObjectDataBase late;
        QVERIFY(late.openDataBase(EBQuorrel::templatePath(), true));
        // The battery's PDO 0x1811 and its mapping are copied to 0x19F0 and 0x1BF0, close to the
        // end of their ranges, so that the receive PDOs of many external batteries run past the
        // last number.
        QVERIFY(late.copyIndex(0, 0x1811, 0, 0x19F0));
        QVERIFY(late.copyIndex(0, 0x1A11, 0, 0x1BF0));
        QVERIFY(late.saveDatabase(dir.filePath("late.data")));
        EBQuorrel::setTemplatePath(dir.filePath("late.data"));

        // A maximum of 18 batteries less the project's own gives 17 external ones. Their receive
        // PDOs start at 0x19F0 - 0x400 = 0x15F0, so the 16th lands on 0x15FF, the last valid
        // index, and the 17th would land on 0x1600, a mapping object.
        PageFixture fixture(deviceList({"1 EnergyBus Controller", "2 Battery"})
                            + QStringList{"ebc_max_dev_number=20", "ebc_max_bat_number=18"});
        WizardAnswer answer(Answer::Accept);
        fixture.page->on_btnApply_clicked();
        QCOMPARE(answer.dialogTitles, QStringList{kWizardTitle});
        QCOMPARE(answer.texts,
                 QStringList{"The receive PDO for external device 17 of the transmit PDO 0x19f0 would pass the last "
                             "receive PDO number 0x1FF and is left out."});
        QVERIFY(fixture.db.existsIndex(0, 0x15FF));
        QVERIFY(fixture.db.getIndexName(0, 0x15FF).contains(QLatin1String(": 16.")));
        QVERIFY(!fixture.db.existsIndex(0, 0x1600));
    }

    // In expert mode the user takes objects over inside the wizard; the
    // apply itself marks the project applied and writes its settings.
    void expertModeTakesNoObjects()
    {
        PageFixture fixture(deviceList({"1 Battery"}) + QStringList{"modificationWithoutApply=1"});
        WizardAnswer answer(Answer::Expert);
        fixture.page->on_btnApply_clicked();
        QCOMPARE(answer.dialogTitles, QStringList{kWizardTitle});
        // No object was taken over in the wizard, so the device list object is missing even though
        // the settings below were written.
        QVERIFY(!fixture.db.existsIndex(0, 0x6000));
        QCOMPARE(fixture.db.getEnergyBusSetting("modificationWithoutApply"), QStringLiteral("0"));
        QCOMPARE(fixture.db.getGeneralSetting("co_node_id"), QStringLiteral("255"));
        // The list has no controller, so nmtmaster stays unset; with a controller,
        // controllerAndBatteries expects 1.
        QVERIFY(fixture.db.getGeneralSetting("nmtmaster").isEmpty());
    }

    // The applied project generates and its C compiles.
    void appliedProjectGenerates()
    {
        PageFixture fixture(deviceList({"1 EnergyBus Controller", "2 Battery", "3 Battery", "4 Display",
                                        "5 Security Device/Extension"})
                            + QStringList{"ebc_max_dev_number=8", "ebc_max_bat_number=3", "ebc_max_sec_number=1",
                                          "sec_5_kind=0"});
        // General settings of the line are added by hand, since the fixture's project starts with
        // only the default node record.
        for (const char* setting : {"line0type=1", "co_node_id=1", "receivebuffersize=10", "transmitbuffersize=10",
                                    "co_timer_interval=1000"}) {
            const QStringList parts = QString::fromLatin1(setting).split('=');
            fixture.db.setGeneralSetting(parts.at(0), parts.at(1));
        }
        WizardAnswer answer(Answer::Accept);
        fixture.page->on_btnApply_clicked();
        QCOMPARE(answer.texts, QStringList());
        QTemporaryDir dir;
        const QString log = GenerationRun::run(fixture.db, dir.path(), false);
        // A failed check prints only its condition, so the whole log is written out first.
        if (log.contains(QLatin1String("Error")) || log.contains(QLatin1String("ERROR")))
            qWarning().noquote() << log;
        QVERIFY(!log.contains(QLatin1String("Error")) && !log.contains(QLatin1String("ERROR")));
        QFile header(dir.filePath("gen_define.h"));
        QVERIFY2(header.open(QIODevice::ReadOnly), qPrintable(log));
        const QString defines = QString::fromUtf8(header.readAll());
        // Five listed entries give a device count of 4, which fits a security entry with
        // sec_5_kind=0 extending the controller instead of being a device of its own. The battery
        // offsets are 3 for the local ones, as in controllerAndBatteries, and 128 for the external
        // ones. The tabs are part of the expected text.
        for (const char* line : {"#define EB_VIRTUAL_DEV_CNT\t4u", "#define EB_EBC_CNT\t1u", "#define EB_BATTERY_CNT\t2u",
                                 "#define EB_LOCAL_BATTERY_SUBIDX_OFFS\t3u", "#define EB_NETWORK_VIRTUAL_DEV_CNT\t8u",
                                 "#define EB_NETWORK_BATTERY_SUBIDX_OFFS\t128u"})
            QVERIFY2(defines.contains(QLatin1String(line)), line);
        for (const QString& name : QDir(dir.path()).entryList({QStringLiteral("gen_*.c")}, QDir::Files)) {
            // Each generated file is checked on its own, with the output directory as include
            // path, so a message can be traced to one file.
            const QString messages = CCompiler::syntaxErrors({dir.filePath(name)}, {dir.path()},
                                                             {QStringLiteral("-DOZL_USE_GENERATED_VARIABLES")});
            QVERIFY2(messages.isEmpty(), qPrintable(name + QLatin1Char('\n') + messages));
        }
        // Without any generated C file the loop above would pass without checking anything, so one
        // file is required by name.
        QVERIFY(QFileInfo::exists(dir.filePath("gen_objdict.c")));
    }

    // In the window of the edition (as `ozl --edition=energybus` builds
    // it) the page comes first and applies into the window's project.
    void appliesInTheWindowOfTheEdition()
    {
        // The edition is not among these arguments; initTestCase has already set up the
        // application with it.
        ProgramWindow program({QStringLiteral("ozl"), QStringLiteral("-hidden")});
        QCOMPARE(program.window->toolBoxTitles().value(0), QStringLiteral("EnergyBus Device Settings"));
        auto* page = qobject_cast<EBQuorrel*>(program.window->page(QStringLiteral("EnergyBus Device Settings")));
        QVERIFY(page);
        ObjectDataBase& db = program.database;
        const Items items = parseItems(deviceList({"1 EnergyBus Controller", "2 Battery"})
                                       + QStringList{"modificationWithoutApply=1"});
        for (auto it = items.cbegin(); it != items.cend(); ++it)
            db.setEnergyBusSetting(it.key(), it.value());
        // The settings were written straight into the window's database, so the page has to be
        // told to read them again, as PageFixture::reload does.
        ObjectDataBase::ChangeSet reload;
        reload.type = ObjectDataBase::DatabaseReloaded;
        page->updateData(reload);
        QCOMPARE(page->form()->trDevices->topLevelItemCount(), 2);

        WizardAnswer answer(Answer::Accept);
        page->on_btnApply_clicked();
        QCOMPARE(answer.dialogTitles, QStringList{kWizardTitle});
        QCOMPARE(answer.texts, QStringList());
        QCOMPARE(value(db, 0x6000, 1), QStringLiteral("0x01000104"));
        QCOMPARE(value(db, 0x6000, 2), QStringLiteral("0x01000106"));
        QCOMPARE(db.getEnergyBusSetting("modificationWithoutApply"), QStringLiteral("0"));
    }

private:
    // The first attribute's value is edited in column 1 of row 0. The result is null if there is
    // no combo box in that cell.
    static QComboBox* comboAt(QTableWidget* table) { return qobject_cast<QComboBox*>(table->cellWidget(0, 1)); }
};

QTEST_MAIN(TestEBApply)
#include "tst_ebapply.moc"
