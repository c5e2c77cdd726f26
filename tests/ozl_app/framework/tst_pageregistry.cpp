/*
 * Checks the registry that decides which pages the tool box shows: the pages and their order by
 * edition and line type, the wiring of each page, and what happens when a page is registered,
 * replaced or removed. The table tests ask the registry directly, while one test builds a real
 * window around a fake page and looks at what reaches it. The registry is shared by the whole
 * process, so tests that add the fake page take it out again through a scope guard. The last test
 * runs a CMake script as a separate process and compares the titles it finds with the registered
 * ones.
 */
#include "framework/basemainform.h"
#include "framework/pageregistry.h"
#include "guitestsupport.h"
#include "objectdatabase.h"
#include "shell/pxamainwindow.h"
#include "shell/pxamainwindowform.h"
#include "testpaths.h"
#include "windowfixture.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBox>

#include <memory>

namespace {

using LineType = ProjectOptions::LineType;

// The pages of the tool box after "Common Settings" by line type.
QStringList partPages(LineType type, bool cia510)
{
    // The order inside these lists matters, since the test compares whole lists and not sets.
    const QStringList canopen = {"CANopen Stack Settings", "CANopen Device Description", "CANopen Object Dictionary"};
    const QStringList j1939 = {"J1939 Configuration", "J1939 Signal Definition", "J1939 PGN Overview"};
    switch (type) {
    case LineType::CANopen:
        return canopen + QStringList{"Generator Output"};
    case LineType::J1939:
        // The server setting adds the object dictionary to a plain J1939 line, without the other
        // two CANopen pages. It changes no other line type: CANopenJ1939 has the dictionary
        // anyway, and J1939RawCan does not get it.
        return j1939 + (cia510 ? QStringList{"CANopen Object Dictionary"} : QStringList{}) + QStringList{"Generator Output"};
    case LineType::RawCan:
        return {"CAN ID Database", "Generator Output"};
    case LineType::CANopenJ1939:
        return canopen + j1939 + QStringList{"Generator Output"};
    case LineType::CANopenRawCan:
        return canopen + QStringList{"CAN ID Database", "Generator Output"};
    case LineType::J1939RawCan:
        return j1939 + QStringList{"CAN ID Database", "Generator Output"};
    case LineType::None:
        break;
    }
    return {};
}

// A page of a feature the window has never heard of.
class FakePage : public BaseMainForm
{
    Q_OBJECT

public:
    using BaseMainForm::BaseMainForm;
    // Both lists record every call in order, so a test sees a repeated call as well as a wrong
    // value.
    QList<quint8> lines;
    QList<bool> expertModes;

public slots:
    void lineHandle(quint8 line) { lines << line; }
    void updateData(ObjectDataBase::ChangeSet) override {}
    void saveData() override {}
    void handleExpertMode(bool active) override { expertModes << active; }
};

// Builds a new registration on each call, so a test can change the placement of one without
// touching another.
PageRegistration fakeRegistration()
{
    // Between "CAN ID Database" (70) and "Generator Output" (90).
    PageRegistration page = PageRegistration::of("Fake Page", 75, {PagePlacement::onLines({LineType::RawCan}, 80)},
                                                 [](QWidget* window) -> QWidget* { return new FakePage(window); });
    // Without this flag the window test would find no expert mode recorded on the page.
    page.followsExpertMode = true;
    return page;
}

}  // namespace

class TestPageRegistry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }

    void everyEditionAndLineTypeGetsThePagesOfTheParts_data()
    {
        QTest::addColumn<QString>("application");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("cia510");
        QTest::addColumn<QStringList>("pages");
        const struct
        {
            const char* application;
            // The pages an edition shows whatever the line type is; they come before the pages of
            // the line.
            QStringList fixed;
        } editions[] = {
            {"J1939 Varnafold", {"Common Settings"}},
            {"CANopen Varnafold", {"Common Settings"}},
            {"CAN Varnafold", {"Common Settings"}},
            {"EnergyBus Quorrel", {"EnergyBus Device Settings", "Common Settings"}},
        };
        const struct
        {
            LineType type;
            const char* name;
        } types[] = {{LineType::CANopen, "CANopen"},        {LineType::J1939, "J1939"},
                     {LineType::RawCan, "raw CAN"},         {LineType::CANopenJ1939, "both"},
                     {LineType::CANopenRawCan, "CANopen + CAN"}, {LineType::J1939RawCan, "J1939 + CAN"}};
        // Four editions, six line types and two server settings give 48 rows. One row per edition
        // without a known type makes it 52. The row name contains all three values, which keeps
        // the rows apart in the output.
        for (const auto& edition : editions) {
            for (const auto& line : types) {
                for (bool cia510 : {false, true}) {
                    const QByteArray name = QByteArray(edition.application) + ", " + line.name
                        + (cia510 ? ", CiA 510 server" : "");
                    QTest::newRow(name) << QString::fromLatin1(edition.application) << int(line.type) << cia510
                                        << edition.fixed + partPages(line.type, cia510);
                }
            }
            // Type 0 matches no line type with pages, so only the fixed pages of the edition may
            // remain.
            QTest::newRow(QByteArray(edition.application) + ", no known type")
                << QString::fromLatin1(edition.application) << 0 << false << edition.fixed;
        }
    }
    void everyEditionAndLineTypeGetsThePagesOfTheParts()
    {
        QFETCH(QString, application);
        QFETCH(int, type);
        QFETCH(bool, cia510);
        QFETCH(QStringList, pages);
        ObjectDataBase database;
        database.createNewDataBase();
        database.addNode(0, PxaMainWindow::defaultNodeRecord());
        // linePages gets the setting through the database and not as an argument, so it has to be
        // stored before the pages are asked for.
        database.setJ1939Setting("cia510serversupport", cia510 ? "1" : "0");
        const Edition edition = Editions::ofApplicationName(application);
        // Joins the titles in the order of the tool box, fixed pages first. A page in the wrong
        // place fails the comparison just like a missing one.
        const QStringList shown =
            PageRegistry::titles(PageRegistry::fixedPages(edition))
            + PageRegistry::titles(PageRegistry::linePages(edition, ProjectOptions::lineTypeOf(type), &database, 0));
        QCOMPARE(shown, pages);
    }

    // The page table of the window: which signals reach a page, which
    // editions hand it the project database, where F1 opens the help.
    void pagesAreWiredAsThePartsSay_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("followsLine");
        QTest::addColumn<bool>("followsExpertMode");
        // The editions in which the page is handed the database. An empty list means that it gets
        // none in any of them.
        QTest::addColumn<QStringList>("databaseEditions");
        // The anchor F1 opens in the help on the page; empty: the top.
        QTest::addColumn<QString>("helpTopic");
        // A page that a line of any edition can show edits the project.
        const QStringList all = {"J1939 Varnafold", "CANopen Varnafold", "CAN Varnafold", "EnergyBus Quorrel"};
        QTest::newRow("Common Settings") << "Common Settings" << true << true << all << "GeneralSettings";
        QTest::newRow("CANopen Stack Settings") << "CANopen Stack Settings" << true << true << all << "";
        QTest::newRow("J1939 Configuration") << "J1939 Configuration" << true << false << all << "";
        QTest::newRow("J1939 Signal Definition") << "J1939 Signal Definition" << true << false << all << "";
        QTest::newRow("J1939 PGN Overview") << "J1939 PGN Overview" << true << false << all << "";
        QTest::newRow("CANopen Object Dictionary")
            << "CANopen Object Dictionary" << true << true << all << "ObjectDictionary";
        QTest::newRow("CANopen Device Description")
            << "CANopen Device Description" << true << true << all << "DeviceDescription";
        QTest::newRow("CAN ID Database") << "CAN ID Database" << true << false << all << "";
        QTest::newRow("Generator Output") << "Generator Output" << false << false << QStringList{} << "GeneratorOutput";
        // This page is fixed in one edition and placed on no line type, so that edition alone
        // hands it the database.
        QTest::newRow("EnergyBus Device Settings")
            << "EnergyBus Device Settings" << false << false << QStringList{"EnergyBus Quorrel"} << "EnergyBus";
    }
    void pagesAreWiredAsThePartsSay()
    {
        QFETCH(QString, title);
        QFETCH(bool, followsLine);
        QFETCH(bool, followsExpertMode);
        QFETCH(QStringList, databaseEditions);
        QFETCH(QString, helpTopic);
        const auto page = PageRegistry::page(title);
        // Stops the test for an unknown title before the registration is dereferenced below.
        QVERIFY(page);
        QVERIFY(page->create);
        QCOMPARE(page->followsLine, followsLine);
        QCOMPARE(page->followsExpertMode, followsExpertMode);
        QCOMPARE(QString::fromLatin1(page->helpTopic), helpTopic);
        // Asks for all four editions, so an edition absent from the list must answer false;
        // checking the listed ones alone would miss a database handed out too widely.
        for (const char* application : {"J1939 Varnafold", "CANopen Varnafold", "CAN Varnafold", "EnergyBus Quorrel"}) {
            const Edition edition = Editions::ofApplicationName(QLatin1String(application));
            QVERIFY2(PageRegistry::handsDatabase(*page, edition) == databaseEditions.contains(QLatin1String(application)),
                     application);
        }
    }

    void aPageRegisteredLaterJoinsTheWindow()
    {
        // Registered before the window exists, so that its first tool box already includes the
        // page.
        QVERIFY(PageRegistry::registerPage(fakeRegistration()));
        // Runs even when a failed check returns early. It is declared before the fixture and so
        // destroyed after it, which means the window is gone by the time the page leaves the
        // registry.
        auto cleanUp = qScopeGuard([] { PageRegistry::unregisterPage("Fake Page"); });
        WindowFixture program({"ozl", "-hidden"}, "4");
        PxaMainWindow& window = *program.window;
        ObjectDataBase& database = program.database;
        QCOMPARE(window.toolBoxTitles(),
                 (QStringList{"Common Settings", "CAN ID Database", "Fake Page", "Generator Output"}));
        auto* fake = qobject_cast<FakePage*>(window.page("Fake Page"));
        QVERIFY(fake);
        // The widget is named after the title of its registration.
        QCOMPARE(fake->objectName(), QStringLiteral("Fake Page"));
        QCOMPARE(fake->expertModes, QList<bool>{true});  // the window checks expert mode at start
        // Emits the signal by hand. The list must hold exactly one 3, so a slot connected twice
        // would show as two entries.
        emit window.lineChanged(3);
        QCOMPARE(fake->lines, QList<quint8>{3});

        // A line type it is not placed on takes it out of the tool box.
        database.setGeneralSetting("line0type", "2");
        window.updateToolBoxPages(0, false);
        QVERIFY(!window.toolBoxTitles().contains("Fake Page"));
    }

    void aRegistrationReplacesTheEarlierOneOfItsTitle()
    {
        PageRegistration first = fakeRegistration();
        PageRegistration second = fakeRegistration();
        // The two registrations share the title and differ in the line type, so the lookups below
        // tell which one is in force.
        second.placements.first().lineTypes = {LineType::J1939};
        PageRegistry::registerPage(first);
        PageRegistry::registerPage(second);
        auto cleanUp = qScopeGuard([] { PageRegistry::unregisterPage("Fake Page"); });
        int found = 0;
        // A match adds 1 and any other page adds 0, so two entries under the same title would give
        // 2.
        for (const PageRegistration& page : PageRegistry::pages())
            found += QLatin1String(page.title) == QLatin1String("Fake Page");
        QCOMPARE(found, 1);
        // These lookups pass no database, so linePages has to cope with null for both line types.
        QVERIFY(PageRegistry::titles(PageRegistry::linePages(Edition::J1939, LineType::J1939, nullptr, 0))
                    .contains("Fake Page"));
        QVERIFY(!PageRegistry::titles(PageRegistry::linePages(Edition::J1939, LineType::RawCan, nullptr, 0))
                     .contains("Fake Page"));
        // Removes the page explicitly to test the removal. The guard then runs for a title that is
        // already gone, which unregisterPage has to tolerate.
        PageRegistry::unregisterPage("Fake Page");
        QVERIFY(!PageRegistry::page("Fake Page"));
    }

    // The build check that keeps the titles in the registrations: it knows
    // every registered title and names a title written elsewhere.
    void theTitleCheckKnowsEveryPageAndFindsStrayTitles()
    {
        const QString script = TestPaths::sourceDir() + QStringLiteral("/cmake/CheckPageTitles.cmake");
        const QString app = TestPaths::sourceDir() + QStringLiteral("/ozl/ozl_app");
        QProcess list;
        // The -D definitions have to stand before -P, or cmake does not pass them to the script.
        list.start(QStringLiteral(OZL_CMAKE_COMMAND), {"-DAPP_DIR=" + app, "-DLIST=ON", "-P", script});
        QVERIFY(list.waitForFinished(60000));
        QCOMPARE(list.exitCode(), 0);
        // The titles are read from standard error, where CMake's message() writes by default.
        // SkipEmptyParts drops the empty piece after the last line break.
        QStringList listed = QString::fromUtf8(list.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        QStringList registered;
        for (const PageRegistration& page : PageRegistry::pages()) {
            registered << QLatin1String(page.title);
            // The second title is optional. Where a registration has one, the script must list it
            // too.
            if (page.lineTitle)
                registered << QLatin1String(page.lineTitle);
        }
        // The script and the registry need not agree on the order, so both lists are sorted.
        // Duplicates stay in, so the number of times a title occurs must match as well.
        listed.sort();
        registered.sort();
        QCOMPARE(listed, registered);

        QProcess clean;
        // Without LIST the script does the check itself, and the program's own sources must pass
        // it.
        clean.start(QStringLiteral(OZL_CMAKE_COMMAND), {"-DAPP_DIR=" + app, "-P", script});
        QVERIFY(clean.waitForFinished(60000));
        QVERIFY2(clean.exitCode() == 0, clean.readAllStandardError().constData());

        // A copy of the program with a title in the window's source.
        QTemporaryDir dir;
        QProcess copy;
        // The stray title goes into a copy, so the source tree stays untouched; QTemporaryDir
        // deletes the copy at the end of the test.
        copy.start(QStringLiteral(OZL_CMAKE_COMMAND), {"-E", "copy_directory", app, dir.filePath("ozl_app")});
        QVERIFY(copy.waitForFinished(60000));
        QFile window(dir.filePath("ozl_app/shell/pxamainwindow_lines.cpp"));
        QVERIFY(window.open(QIODevice::Append));
        // Writes the same title twice, once in a comment and once in code. Only the second counts
        // as a stray title, which is why the report must complain exactly once.
        window.write("\n// \"CAN ID Database\" in a comment is fine.\nconst char* stray = \"CAN ID Database\";\n");
        // Closing writes out the buffered text before the other process reads the file.
        window.close();
        QProcess stray;
        stray.start(QStringLiteral(OZL_CMAKE_COMMAND), {"-DAPP_DIR=" + dir.filePath("ozl_app"), "-P", script});
        QVERIFY(stray.waitForFinished(60000));
        const QString report = QString::fromUtf8(stray.readAllStandardError());
        QVERIFY(stray.exitCode() != 0);
        // The path in the report is relative to APP_DIR, with a colon after the file name.
        QVERIFY2(report.contains("shell/pxamainwindow_lines.cpp:"), qPrintable(report));
        QVERIFY2(report.contains("\"CAN ID Database\""), qPrintable(report));
        QCOMPARE(report.count("belongs to its registration"), 1);
    }
};

QTEST_MAIN(TestPageRegistry)
#include "tst_pageregistry.moc"
