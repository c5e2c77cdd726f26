#include "framework/brisaltreewidget.h"
#include "guitestsupport.h"
#include "j1939/j1939pgnoverview.h"
#include "j1939/j1939settingsform.h"
#include "j1939/j1939signalform.h"
#include "j1939/j1939signalformui.h"
#include "projectoptions.h"
#include "j1939fixture.h"
#include "textformfixture.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

using namespace j1939fixture;

namespace {

// The window on the fixture project (changed by `extra`) with its signal
// page on line 0, the project's notices delivered as before the user works.
struct SignalPageInWindow
{
    WindowFixture program;
    J1939SignalForm* page = nullptr;

    // The window exists before its database is filled, so the constructor refreshes the tool box
    // and announces the line itself. "extra" runs before both, so the page loads the changed
    // project. Events are processed last, so that queued notices do not arrive in the middle of a
    // test's edit.
    explicit SignalPageInWindow(const std::function<void(ObjectDataBase&)>& extra = {})
    {
        build(program.database);
        if (extra)
            extra(program.database);
        program.window->updateToolBoxPages(0, false);
        emit program.window->lineChanged(0);
        QCoreApplication::processEvents();
        // Stays null when no page of this type stands under the title, so a test checks "page"
        // before it uses it.
        page = qobject_cast<J1939SignalForm*>(program.window->page(QStringLiteral("J1939 Signal Definition")));
    }
    // Shows a transmitted group as a click on its tree item does.
    void show(quint32 pgn)
    {
        QTreeWidget* tree = page->form()->treeWidget;
        tree->setCurrentItem(page->pgnItem(Tx, pgn));
        // Setting the current item does not emit itemClicked, so the signal is emitted here to run
        // what is connected to it.
        emit tree->itemClicked(page->pgnItem(Tx, pgn), 0);
    }
};

} // namespace

// The main window shows the J1939 pages under their tool-box titles and
// keeps them on its database and its line.
class TestJ1939Pages : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowFixture> fixture;
    // Borrowed from "fixture", which owns the window, and not valid after cleanupTestCase.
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

    // An SPN number that another row of the group holds is refused where it
    // is typed: two rows of one number would store as one SPN, and the
    // other row's SPN would be gone.
    void anSpnNumberOfAnotherRowIsRefused_data()
    {
        // "told" lists the messages that the typing causes and is empty when the number is
        // accepted. "stored" holds the SPN numbers of group 61444 after the page has moved on.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<QList<quint32>>("stored");
        QTest::newRow("number of another row") << "3" << QStringList{"'3' is already the number of another row."}
                                               << QList<quint32>{1, 2, 3};
        // 0x2 is read as 2, the number of the second row, so numbers are compared by value. The
        // message still quotes the text as typed.
        QTest::newRow("the same number in hexadecimal") << "0x2" << QStringList{"'0x2' is already the number of another row."}
                                                       << QList<quint32>{1, 2, 3};
        QTest::newRow("its own number") << "1" << QStringList{} << QList<quint32>{1, 2, 3};
        // The new number replaces the old one and does not join it: 1, 2, 3 becomes 2, 3, 4.
        QTest::newRow("a free number") << "4" << QStringList{} << QList<quint32>{2, 3, 4};
    }
    void anSpnNumberOfAnotherRowIsRefused()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, told);
        QFETCH(QList<quint32>, stored);
        SignalPageInWindow shown;
        QVERIFY(shown.page);
        J1939SignalForm* page = shown.page;
        ObjectDataBase& db = shown.program.database;
        shown.show(61444);
        QCOMPARE(page->shownPgn(), 61444u);
        QTableWidget* spns = page->form()->tableSPN;
        // Taken before the typing, because a refused entry has to put this text back into the
        // cell.
        const QString before = spns->item(0, 1)->text();
        QCOMPARE(typeIntoCell(spns, 0, 1, typed), told);
        QCOMPARE(spns->item(0, 1)->text(), told.isEmpty() ? typed : before);
        // Stored when the selection moves on.
        shown.show(61445);
        QList<quint32> numbers = db.getSPNs(0, 61444, Tx);
        // The expected lists are ascending, so the order in which the database returns the numbers
        // does not matter.
        std::sort(numbers.begin(), numbers.end());
        QCOMPARE(numbers, stored);
        ObjectDataBase::SPN first;
        // The edited row is SPN 1, or SPN 4 once it is renumbered. Its variable must be "speed" in
        // both cases, so a new number takes the rest of the row with it.
        QVERIFY(db.getSPNData(0, 61444, Tx, stored.contains(1) ? 1 : 4, first));
        QCOMPARE(first.varname, QStringLiteral("speed"));
    }

    // An edit of SPN cells writes the cells edited: every SPN keeps its
    // stored place, also in a group whose places count from 3 (a second
    // import). A row added or moved gives each row its index as place.
    void anSpnEditWritesWhatWasEdited_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QStringList>("added");
        // Each text is one SPN line of the database dump, with %1 for the place and, in the third,
        // %2 for the variable. arg fills the lowest marker left, so arg(5) sets the place and the
        // arg after it the variable. Direction 85 is 0x55, transmit.
        const QString spn1 = "pgnnumber=61444|spnnumber=1|datatype=5|implementation=2|varname=speed|defaultvalue=0|"
                             "name=Parameter 1|desc=|pos=%1|bitsize=0|direction=85|slot_df=0|bitposition=0";
        const QString spn2 = "pgnnumber=61444|spnnumber=2|datatype=102|implementation=2|varname=mode|defaultvalue=0|"
                             "name=Parameter 2|desc=|pos=%1|bitsize=0|direction=85|slot_df=0|bitposition=8";
        const QString spn3 = "pgnnumber=61444|spnnumber=3|datatype=102|implementation=2|varname=%2|defaultvalue=0|"
                             "name=Parameter 3|desc=|pos=%1|bitsize=0|direction=85|slot_df=0|bitposition=12";
        // Place 5 stands in the removed and in the added line, so the edit must not renumber the
        // places to 0, 1, 2.
        QTest::newRow("variable of the last row")
            << "variable" << QStringList{spn3.arg(5).arg("state")} << QStringList{spn3.arg(5).arg("level")};
        // replace changes the string it is called on, hence the copy of the constant spn1. The
        // place stays 3 under the new number 9.
        QTest::newRow("number of the first row")
            << "number" << QStringList{spn1.arg(3)} << QStringList{QString(spn1).replace("spnnumber=1", "spnnumber=9").arg(3)};
        // The row order 1, 2, 3 becomes 1, 3, 2, so SPN 3 gets place 1 and SPN 2 gets place 2. SPN
        // 1 stays in its row but goes from place 3 to 0. The lists stand in the order of the dump,
        // by SPN number, not in row order.
        QTest::newRow("last row moved up")
            << "move" << QStringList{spn1.arg(3), spn2.arg(4), spn3.arg(5).arg("state")}
            << QStringList{spn1.arg(0), spn2.arg(2), spn3.arg(1).arg("state")};
    }
    void anSpnEditWritesWhatWasEdited()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, removed);
        QFETCH(QStringList, added);
        SignalPageInWindow shown([](ObjectDataBase& db) {
            for (quint32 number : {1u, 2u, 3u}) {
                ObjectDataBase::SPN spn;
                db.getSPNData(0, 61444, Tx, number, spn);
                // SPN 1, 2 and 3 get the places 3, 4 and 5. The record is read first and written
                // back whole, which keeps its other fields.
                spn.pos = quint8(number + 2);
                db.addSPN(0, 61444, Tx, number, spn);
            }
        });
        QVERIFY(shown.page);
        J1939SignalForm* page = shown.page;
        ObjectDataBase& db = shown.program.database;
        shown.show(61444);
        // Queued events are worked off before the first dump, so that nothing they do is taken for
        // an effect of the edit.
        QCoreApplication::processEvents();
        const QMap<QString, QStringList> before = textform::dumpDatabase(db);
        QTableWidget* spns = page->form()->tableSPN;
        if (action == QLatin1String("variable")) {
            // Column 4 holds the variable and column 1 the SPN number. The empty list says that no
            // message came up.
            QCOMPARE(typeIntoCell(spns, 2, 4, QStringLiteral("level")), QStringList());
        } else if (action == QLatin1String("number")) {
            QCOMPARE(typeIntoCell(spns, 0, 1, QStringLiteral("9")), QStringList());
        } else {
            spns->selectRow(2);
            page->moveSpnUp();
        }
        // Showing another group stores what is still pending, so the second dump has to come after
        // it.
        shown.show(61445);
        QCoreApplication::processEvents();
        const QMap<QString, QStringList> after = textform::dumpDatabase(db);
        for (const QString& table : before.keys()) {
            if (table == QLatin1String("SPNs0"))
                continue;
            QCOMPARE(after.value(table), before.value(table));
        }
        const QStringList& old = before.value(QStringLiteral("SPNs0"));
        const QStringList& now = after.value(QStringLiteral("SPNs0"));
        // "gone" takes the lines found in the old dump alone, "come" those in the new one alone.
        // An SPN with one changed field is therefore in both, with its old and its new value.
        QStringList gone;
        QStringList come;
        for (const QString& line : old) {
            if (!now.contains(line))
                gone << line;
        }
        for (const QString& line : now) {
            if (!old.contains(line))
                come << line;
        }
        QCOMPARE(gone, removed);
        QCOMPARE(come, added);
    }

    // The signal page reads "safetysupport" as the generators do, a decimal
    // number: its SDM box and the stack's safety groups show for "1" and
    // " 1", not for "0x1".
    void safetyIsReadAsTheGeneratorsReadIt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("safety");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0x1") << "0x1" << false;
        QTest::newRow("blank and 1") << " 1" << true;
    }
    void safetyIsReadAsTheGeneratorsReadIt()
    {
        QFETCH(QString, text);
        QFETCH(bool, safety);
        ObjectDataBase& db = fixture->database;
        QVERIFY(db.setJ1939Setting(QStringLiteral("safetysupport"), text));
        // The reading of the setting is checked by itself first. The page below has to come to the
        // same answer.
        QCOMPARE(ProjectOptions::read(&db).safety(), safety);
        auto* signal = qobject_cast<J1939SignalForm*>(window->page(QStringLiteral("J1939 Signal Definition")));
        QVERIFY(signal);
        emit window->lineChanged(0);
        // The page rebuilds its tree on the settings' change notice.
        const auto safetyGroupShown = [signal] {
            for (int i = 0; i < signal->stackRoot()->childCount(); ++i) {
                // Only the end of the text is compared, so whatever the tree puts before the name
                // does not matter.
                if (signal->stackRoot()->child(i)->text(0).endsWith(QLatin1String("SHM Safety Header Message 2")))
                    return true;
            }
            return false;
        };
        // Polls because the change notice reaches the page through the event loop, after
        // setJ1939Setting has returned.
        QTRY_COMPARE(safetyGroupShown(), safety);
        QTreeWidgetItem* group = signal->pgnItem(Tx, 61444);
        QVERIFY(group);
        signal->form()->treeWidget->setCurrentItem(group);
        signal->on_treeWidget_itemClicked(group, 0);
        // isVisibleTo asks whether the box would show if the page did. isVisible would be false on
        // a page that is not on screen, whatever the setting says.
        QCOMPARE(signal->form()->cbSDM->isVisibleTo(signal), safety);
        // The database is shared with the other tests, so the setting goes back to empty.
        QVERIFY(db.setJ1939Setting(QStringLiteral("safetysupport"), QString()));
    }
};

QTEST_MAIN(TestJ1939Pages)
#include "tst_j1939pages.moc"
