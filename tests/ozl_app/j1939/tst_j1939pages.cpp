#include "guitestsupport.h"
#include "j1939/j1939pgnoverview.h"
#include "j1939/j1939settingsform.h"
#include "j1939/j1939signalform.h"
#include "j1939fixture.h"
#include "windowfixture.h"

#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

using namespace j1939fixture;

// The main window shows the J1939 pages under their tool-box titles and
// keeps them on its database and its line.
class TestJ1939Pages : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowFixture> fixture;
    PxaMainWindow* window = nullptr;

private slots:
    void initTestCase()
    {
        setUpGuiTestApplication();
        fixture = std::make_unique<WindowFixture>();
        window = fixture->window.get();
        ObjectDataBase& db = fixture->database;
        build(db);
        db.addNode(1, ObjectDataBase::NODE_DATA_T());
        db.setGeneralSetting(QStringLiteral("line1type"), QStringLiteral("2"));
        addGroup(db, 65000, Tx, QStringLiteral("Line 1 group"), {{9, 5, 0, "other"}}, 1);
        window->updateToolBoxPages(0, false);
    }
    void cleanupTestCase() { fixture.reset(); }

    void pagesStandUnderTheirTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("page");
        QTest::newRow("configuration") << "J1939 Configuration" << "J1939SettingsForm";
        QTest::newRow("signal definition") << "J1939 Signal Definition" << "J1939SignalForm";
        QTest::newRow("overview") << "J1939 PGN Overview" << "J1939PgnOverview";
    }
    void pagesStandUnderTheirTitles()
    {
        QFETCH(QString, title);
        QFETCH(QString, page);
        QVERIFY(window->toolBoxTitles().contains(title));
        QWidget* shown = window->page(title);
        QVERIFY(shown);
        QCOMPARE(QString::fromLatin1(shown->metaObject()->className()), page);
    }

    void pagesFollowTheWindowsLine()
    {
        auto* signal = qobject_cast<J1939SignalForm*>(window->page(QStringLiteral("J1939 Signal Definition")));
        auto* overview = qobject_cast<J1939PgnOverview*>(window->page(QStringLiteral("J1939 PGN Overview")));
        QVERIFY(signal && overview);
        emit window->lineChanged(0);
        QVERIFY(signal->pgnItem(Tx, 61444));
        QCOMPARE(overview->table(Tx)->rowCount(), 3);

        emit window->lineChanged(1);
        QVERIFY(!signal->pgnItem(Tx, 61444));
        QVERIFY(signal->pgnItem(Tx, 65000));
        QCOMPARE(overview->table(Tx)->rowCount(), 1);
        QCOMPARE(overview->table(Tx)->item(0, 1)->text(), QStringLiteral("Line 1 group"));
    }
};

QTEST_MAIN(TestJ1939Pages)
#include "tst_j1939pages.moc"
