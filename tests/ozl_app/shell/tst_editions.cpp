#include "edition.h"
#include "framework/basemainform.h"
#include "framework/pageregistry.h"
#include "guitestsupport.h"
#include "shell/programwindow.h"
#include "shell/pxamainwindowform.h"

#include <QAction>
#include <QComboBox>
#include <QProcess>
#include <QTest>

// Each edition's window as `ozl --edition=NAME -hidden` builds it: a new
// project of the edition's template, the pages the edition table gives.
class TestEditions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }
    void cleanup() { EditionInfo::select(Edition::J1939); }

    void theWindowHasTheEditionsPages_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lineType");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QString>("selector");
        const QStringList canopen = {"Common Settings", "CANopen Stack Settings", "CANopen Device Description",
                                     "CANopen Object Dictionary", "Generator Output"};
        QTest::newRow("j1939") << "j1939" << "J1939 Varnafold" << int(LineType::J1939)
                               << QStringList{"Common Settings", "J1939 Configuration", "J1939 Signal Definition",
                                              "J1939 PGN Overview", "Generator Output"}
                               << "Line 0 - J1939";
        QTest::newRow("canopen") << "canopen" << "CANopen Varnafold" << int(LineType::CANopen) << canopen
                                 << "Line 0 - CANopen";
        // The protocol dialog of the CAN edition closed without a choice:
        // CANopen.
        QTest::newRow("can") << "can" << "CAN Varnafold" << int(LineType::CANopen) << canopen << "Line 0 - CANopen";
        QTest::newRow("energybus") << "energybus" << "EnergyBus Quorrel" << int(LineType::CANopen)
                                   << QStringList{"EnergyBus Device Settings"} + canopen << "Line 0 - EnergyBus";
    }
    void theWindowHasTheEditionsPages()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(int, lineType);
        QFETCH(QStringList, pages);
        QFETCH(QString, selector);
        const EditionInfo::Choice choice = EditionInfo::chosen({"ozl", "--edition=" + key, "-hidden"});
        QVERIFY(choice.error.isEmpty());
        EditionInfo::select(choice.edition);
        DialogAnswerer answers;
        ProgramWindow program(choice.remaining);
        PxaMainWindow& window = *program.window;
        QVERIFY(answers.texts.isEmpty());
        QCOMPARE(answers.dialogTitles,
                 choice.edition == Edition::CAN ? QStringList{"Select CAN protocol for line 0:"} : QStringList{});
        QVERIFY(!window.isVisible());
        QCOMPARE(window.windowTitle(), "brisal - " + name + " 4.3.2");
        QCOMPARE(int(ProjectOptions::readLineType(&program.database, 0)), lineType);
        QCOMPARE(window.lineSelector()->itemText(0), selector);

        // Exactly the pages the registry gives the edition for line 0.
        const Edition edition = choice.edition;
        const QStringList registry =
            PageRegistry::titles(PageRegistry::fixedPages(edition))
            + PageRegistry::titles(PageRegistry::linePages(edition, LineType(lineType), &program.database, 0));
        QCOMPARE(window.toolBoxTitles(), registry);
        QCOMPARE(window.toolBoxTitles(), pages);
        // The window made the edition's pages only, each as the table says.
        for (const PageRegistration& page : PageRegistry::pages()) {
            QWidget* widget = window.page(QLatin1String(page.title));
            QVERIFY2(bool(widget) == PageRegistry::shows(page, edition), page.title);
            if (auto* form = qobject_cast<BaseMainForm*>(widget))
                QVERIFY2(form->mMultiLine == PageRegistry::worksOnSeveralLines(page, edition), page.title);
        }
        // The file viewers of the edition's protocols.
        const Protocols viewers = EditionInfo::of(edition).fileViewers;
        QCOMPARE(window.form()->action_EDS_File->isVisible(), viewers.contains(Protocol::CANopen));
        QCOMPARE(window.form()->actionGen_pgn_c->isVisible(), viewers.contains(Protocol::J1939));
        QCOMPARE(window.lineSelector()->findText("Change Line Type") >= 0, edition == Edition::CAN);
    }

    // An unknown edition stops the program before it makes a window.
    void anUnknownEditionIsRefused()
    {
        QProcess program;
        program.start(QCoreApplication::applicationDirPath() + "/ozl", {"--edition=ethercat", "-hidden"});
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitCode(), 4);
        QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()).trimmed(),
                 QStringLiteral("Unknown edition \"ethercat\" (--edition accepts j1939, canopen, can, energybus)."));
    }
};

QTEST_MAIN(TestEditions)
#include "tst_editions.moc"
