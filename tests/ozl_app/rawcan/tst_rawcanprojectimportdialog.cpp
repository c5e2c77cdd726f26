/*
 * Drives the raw CAN import dialog against a project held in memory and checks what it lists,
 * refuses and writes. Each test starts with a new project that holds one receive identifier and a
 * new dialog bound to it, and presses the form's real buttons. A test first has the dialog read a
 * file, which goes on in the background until the dialog reports that it is done, and then looks
 * at the list, the count label or the project. File choices come from a handler and message texts
 * are collected, so the tests need no user.
 */
#include "basedataimporter.h"
#include "framework/filedialogs.h"
#include "guitestsupport.h"
#include "import/lineimportdialogform.h"
#include "objectdatabase.h"
#include "projectbuilder.h"
#include "rawcan/rawcanprojectimportdialog.h"
#include "testfixtures.h"
#include "toolsettings.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Milliseconds. This is only an upper limit: the wait in read() ends as soon as the dialog has
// finished.
constexpr int kReadTimeout = 30000;

// 0x300 "DoorStatus": two 1-bit signals, six bits of padding, "Lock";
// 0x120 "WheelSpeed": two 16-bit signals. The file names 0x300 first.
QString twoMessages()
{
    return TestFixtures::own(QStringLiteral("dbc/two_messages.dbc"));
}

// Keeps the order of the rows, so a comparison with the result also checks how the dialog sorted
// them. An empty list gives an empty result.
QStringList rowTexts(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

}  // namespace

class TestRawCanProjectImportDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }

    void init()
    {
        // Removing a group name from QSettings deletes every key below it, so a path stored by an
        // earlier test cannot show up in this one.
        ToolSettings::settings().remove(QStringLiteral("General"));
        mAnswers = std::make_unique<DialogAnswerer>();
        mProject = std::make_unique<ObjectDataBase>();
        ProjectBuilder project(*mProject);
        // The project's receive 0x300 has more elements than the file's.
        project.line(0, LineKind::RawCan)
            .canId(0, Rx, 0x300, QStringLiteral("Old doors"),
                   {TestSpn::managed(1, 5), TestSpn::managed(2, 5), TestSpn::managed(3, 5), TestSpn::managed(4, 5),
                    TestSpn::managed(5, 5), TestSpn::managed(6, 5)});
        QVERIFY2(project.ok(), qPrintable(project.error()));
        mDialog = std::make_unique<RawCANProjectImportDialog>();
        mDialog->setDatabase(mProject.get());
        mDialog->setLine(0);
        // Points into the dialog and is valid only as long as mDialog lives; it has to be fetched
        // again for each new dialog.
        ui = mDialog->form();
    }

    void cleanup()
    {
        // The dialog goes before the project whose pointer it was given; the project itself stays
        // until the next init() replaces it.
        mDialog.reset();
        mAnswers.reset();
        // A test's handler may refer to its local variables, so it must not stay installed after
        // the test.
        FileDialogs::setHandler(nullptr);
    }

    // The form of the raw CAN kind: no range row, its own texts and path key.
    void theFormAndTheFileChoice()
    {
        QCOMPARE(mDialog->windowTitle(), QStringLiteral("RawCAN project import dialog"));
        QVERIFY(!ui->edtLow && !ui->edtHigh);
        QCOMPARE(ui->horizontalLayout_2->count(), 0);
        QCOMPARE(ui->cbTypes->itemText(1), QStringLiteral("Receive CAN-IDs only"));
        QString filter;
        // The handler captures this variable by reference, so a later assignment changes the
        // answer to the next click. The path need not exist, because choosing a file does not read
        // it here.
        QString chosen = QStringLiteral("/x/net.pxap");
        FileDialogs::setHandler([&](FileDialogs::Kind, const QString&, const QString&, const QString& asked) {
            filter = asked;
            return chosen;
        });
        ui->btnSelectFile->click();
        QCOMPARE(filter, QStringLiteral("Project Files (*.pxap  *.pxap.bak);; dbc files (*.dbc)"));
        QVERIFY(ui->spSrcLine->isEnabled());
        // With a DBC file the source line and the type box are switched off, whereas the project
        // file before it left the source line enabled.
        chosen = twoMessages();
        ui->btnSelectFile->click();
        QVERIFY(!ui->spSrcLine->isEnabled());
        QVERIFY(!ui->cbTypes->isEnabled());
        QSettings settings = ToolSettings::settings();
        // The second choice must have replaced the first one under this key.
        QCOMPARE(settings.value(QStringLiteral("General/zorbximportpath")).toString(), chosen);
    }

    // Every message of the file in ascending order of its identifier, red
    // where the line holds it; the file writes transmit identifiers only.
    void readListsTheMessages_data()
    {
        // Index for cbTypes, which read() selects before it presses the button; 1 is "Receive
        // CAN-IDs only".
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("holdsWheelSpeed");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("count");
        const QStringList both = {"0x0120 - WheelSpeed", "0x0300 - DoorStatus"};
        QTest::newRow("transmit") << 0 << false << both << "2 CAN-IDs read.";
        QTest::newRow("transmit, one held") << 0 << true << both
                                            << "2 CAN-IDs read. (1 red CAN-IDs already exist in project. Import "
                                               "overwrites them.)";
        QTest::newRow("receive") << 1 << false << QStringList{} << "0 CAN-IDs read.";
    }
    void readListsTheMessages()
    {
        QFETCH(int, direction);
        QFETCH(bool, holdsWheelSpeed);
        QFETCH(QStringList, rows);
        QFETCH(QString, count);
        // The identifier has to be in the project before the read, because the red rows and the
        // longer count text depend on what the line holds by then.
        if (holdsWheelSpeed) {
            ProjectBuilder project(*mProject, ProjectBuilder::Existing::Project);
            project.canId(0, Tx, 0x120, QStringLiteral("Wheels"), {TestSpn::managed(1, 5)});
            QVERIFY(project.ok());
        }
        read(twoMessages(), direction);
        QCOMPARE(rowTexts(ui->lbObjects), rows);
        QCOMPARE(ui->lblObjCount->text(), count);
        // Row 0 is 0x0120 because of the sorting, although the file names 0x300 first.
        if (holdsWheelSpeed)
            QCOMPARE(ui->lbObjects->item(0)->foreground().color(), QColor(255, 25, 25));
        QVERIFY(!mProject->existsNode(255));
    }

    // Read takes DBC files only, whatever the case of the suffix.
    void readRefusesWhatIsNoDbcFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("read");
        QTest::newRow("upper case") << "bus.DBC" << true;
        QTest::newRow("project") << "net.pxap" << false;
        QTest::newRow("csv") << "bus.csv" << false;
    }
    void readRefusesWhatIsNoDbcFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, read);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        // The content is the same valid DBC file in each row, so the suffix alone decides the
        // outcome.
        QVERIFY(QFile::copy(twoMessages(), path));
        // Fills the list with two rows first; the count of 0 after a refusal then proves that old
        // rows were cleared. The local variable read hides the method, hence this->.
        this->read(twoMessages(), 0);
        this->read(path, 0);
        if (read) {
            QCOMPARE(ui->lbObjects->count(), 2);
            QVERIFY(mAnswers->texts.isEmpty());
            return;
        }
        QCOMPARE(mAnswers->texts, QStringList{"File error"});
        QCOMPARE(mAnswers->informativeTexts, QStringList{"Format of  " + path + " is not supported."});
        QCOMPARE(ui->lbObjects->count(), 0);
        QVERIFY(!mDialog->stagingDatabase());
    }

    // Import as receive replaces the line's receive identifier with the
    // message and exactly its elements; the choice forces the
    // implementation or keeps the file's (signals 2, padding 0).
    void importReplacesTheIdentifier_data()
    {
        QTest::addColumn<int>("choice");
        // Expected values in the order of the elements: DriverDoor, PassengerDoor, padding, Lock.
        // The 0 in third place of the last row is therefore the padding.
        QTest::addColumn<QList<int>>("implementations");
        QTest::newRow("managed") << 0 << QList<int>{0, 0, 0, 0};
        QTest::newRow("application") << 1 << QList<int>{2, 2, 2, 2};
        QTest::newRow("as in source") << 2 << QList<int>{2, 2, 0, 2};
    }
    void importReplacesTheIdentifier()
    {
        QFETCH(int, choice);
        QFETCH(QList<int>, implementations);
        read(twoMessages(), 0);
        // Row 1 is 0x0300, the only identifier to be imported.
        ui->lbObjects->item(1)->setSelected(true);
        // Without a direction this click only brings up the message; the second click below does
        // the import with the same selection.
        ui->btnImport->click();
        QCOMPARE(mAnswers->texts,
                 QStringList{"Either Receive or Transmit direction must be selected for the imported CAN-IDs."});
        ui->rbReceive->setChecked(true);
        ui->cbImplementation->setCurrentIndex(choice);
        ui->btnImport->click();
        QCOMPARE(ui->lblObjCount->text(), QStringLiteral("1 CAN-IDs imported."));
        QCOMPARE(mProject->getCANIDName(0, 0x300, Rx), QStringLiteral("DoorStatus"));
        QList<int> found;
        QStringList names;
        // The project began with six elements under this identifier. Comparing the whole list of
        // four names shows that none of the old ones is left over.
        for (const quint32 number : mProject->getDataElements(0, 0x300, Rx)) {
            ObjectDataBase::DataElement element;
            QVERIFY(mProject->getDataElementData(0, 0x300, Rx, number, element));
            found << element.implementation;
            names << element.name;
        }
        QCOMPARE(names, (QStringList{"DriverDoor", "PassengerDoor", "padding", "Lock"}));
        QCOMPARE(found, implementations);
        // The file offers 0x300 as transmit, but the radio button decides where it goes; 0x120 was
        // not selected and must not appear.
        QVERIFY(!mProject->existsCANID(0, 0x300, Tx));
        QVERIFY(!mProject->existsCANID(0, 0x120, Rx));
    }

private:
    // Sets path and type before the click, since the read takes both from the form. The waiting
    // macro keeps the event loop running, which lets a read in the background finish.
    void read(const QString& path, int direction)
    {
        ui->edtFilePath->setText(path);
        ui->cbTypes->setCurrentIndex(direction);
        ui->btnRead->click();
        QTRY_VERIFY_WITH_TIMEOUT(!mDialog->isReading(), kReadTimeout);
    }

    // Members are destroyed from the last to the first, so the dialog also goes before the project
    // here.
    std::unique_ptr<DialogAnswerer> mAnswers;
    std::unique_ptr<ObjectDataBase> mProject;
    std::unique_ptr<RawCANProjectImportDialog> mDialog;
    LineImportDialogForm* ui = nullptr;
};

QTEST_MAIN(TestRawCanProjectImportDialog)
#include "tst_rawcanprojectimportdialog.moc"
