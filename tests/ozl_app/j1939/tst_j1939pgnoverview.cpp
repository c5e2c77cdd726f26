#include "guitestsupport.h"
#include "j1939/j1939pgnoverview.h"
#include "j1939fixture.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

using namespace j1939fixture;

namespace {

struct Overview
{
    // Declared before the page and so destroyed after it, because the page keeps a pointer to it.
    ObjectDataBase db;
    J1939PgnOverview page;

    Overview()
    {
        build(db);
        page.setDatabase(&db);
        page.lineHandle(0);
    }
    QStringList column(quint8 direction, int column) const
    {
        QStringList texts;
        QTableWidget* table = page.table(direction);
        for (int row = 0; row < table->rowCount(); ++row)
            texts << table->item(row, column)->text();
        return texts;
    }
    void settle()
    {
        // Delivers queued notices first, then runs the page's timer slot by hand to save waiting
        // for the timer. In the other order the slot would run before those notices had reached
        // the page.
        QCoreApplication::processEvents();
        page.updateTimerSlot();
    }
    ObjectDataBase::PGN group(quint8 direction, quint32 pgn)
    {
        ObjectDataBase::PGN record;
        db.getPGNData(0, pgn, direction, record);
        return record;
    }
};

} // namespace

class TestJ1939PgnOverview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }

    void listsTheGroupsOfTheLine()
    {
        Overview o;
        // The stack-handled 0xEA00 and 0xEE00 are never listed.
        QCOMPARE(o.column(Tx, 0), (QStringList{"61444 (0xf004)", "61445 (0xf005)", "126977 (0x1f001)"}));
        QCOMPARE(o.column(Tx, 1), (QStringList{"Engine speed", "Engine load", "Data page group"}));
        // The fixture adds 65265 before 61219, so this order shows that the rows are sorted by
        // number.
        QCOMPARE(o.column(Rx, 0), (QStringList{"61219 (0xef23)", "65265 (0xfef1)"}));
        // Column 2 shows cycletime_ms in both tables. Only its heading depends on the direction.
        QCOMPARE(o.page.tableOverviewRx->horizontalHeaderItem(2)->text(), QStringLiteral("Monitoring Time (ms)"));
        QCOMPARE(o.page.tableOverviewTx->horizontalHeaderItem(2)->text(), QStringLiteral("Cycle Time (ms)"));
        QVERIFY(!(o.page.tableOverviewTx->item(0, 0)->flags() & Qt::ItemIsEditable));
        QVERIFY(o.page.tableOverviewTx->columnWidth(0) >= 90);
        QCOMPARE(o.page.tableOverviewTx->columnWidth(1), 150);
    }

    void cellsAreWrittenAtOnce_data()
    {
        // The columns are 1 name, 2 cycle time, 3 inhibit time, 4 priority and 5 description.
        // "shown" is the cell text and also the stored value after the edit.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("written");
        QTest::newRow("priority") << 4 << "5" << "5" << true;
        QTest::newRow("name") << 1 << "Renamed" << "Renamed" << true;
        QTest::newRow("description") << 5 << "Described" << "Described" << true;
        // What a field cannot hold is refused: the stored value stays.
        QTest::newRow("cycle time no number") << 2 << "12abc" << "0" << false;
        QTest::newRow("cycle time negative") << 2 << "-1" << "0" << false;
        QTest::newRow("inhibit time too big") << 3 << "70000" << "0" << false;
        // Three bits hold 0 to 7, so 12 is refused and the 6 given by addGroup remains.
        QTest::newRow("priority above 3 bits") << 4 << "12" << "6" << false;
        // Hexadecimal input is accepted, but the cell then shows the stored number in decimal.
        QTest::newRow("priority hexadecimal") << 4 << "0x7" << "7" << true;
    }
    void cellsAreWrittenAtOnce()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, written);
        Overview o;
        QSignalSpy notices(&o.db, &ObjectDataBase::updateNotify);
        // Row 1 of the receive table is 65265, since 61219 sorts before it.
        o.page.tableOverviewRx->item(1, column)->setText(typed);
        // Counted before settle, so the write must have happened within setText. A refused value
        // sends no notice.
        QCOMPARE(notices.count(), written ? 1 : 0);
        o.settle();
        QCOMPARE(o.page.tableOverviewRx->item(1, column)->text(), shown);
        const ObjectDataBase::PGN stored = o.group(Rx, 65265);
        const QString storedText = column == 1   ? stored.name
                                   : column == 2 ? QString::number(stored.cycletime_ms)
                                   : column == 3 ? QString::number(stored.inhibittime_ms)
                                   : column == 4 ? QString::number(stored.priority)
                                                 : stored.desc;
        QCOMPARE(storedText, shown);
        // The transmit table is not touched.
        QCOMPARE(o.group(Tx, 61444).priority, quint8(6));
    }

    void noticesUpdateSingleRows()
    {
        Overview o;
        // A mark on a cell tells whether its item is still the same one.
        const int mark = Qt::UserRole + 7;
        {
            // Setting data on an item emits the table's change signals, which the page would take
            // for a user's edit, so they are held back here.
            const QSignalBlocker quiet(o.page.tableOverviewTx);
            o.page.tableOverviewTx->item(0, 1)->setData(mark, true);
        }
        addGroup(o.db, 61500, Tx, "Inserted", {});
        o.settle();
        QCOMPARE(o.column(Tx, 0),
                 (QStringList{"61444 (0xf004)", "61445 (0xf005)", "61500 (0xf03c)", "126977 (0x1f001)"}));
        // Rows of other groups stay as they are: the table is not filled anew.
        QVERIFY(o.page.tableOverviewTx->item(0, 1)->data(mark).toBool());

        o.db.deletePGN(0, 61445, Tx);
        o.settle();
        QCOMPARE(o.column(Tx, 1), (QStringList{"Engine speed", "Inserted", "Data page group"}));

        // A group of another line with the same number leaves the row alone.
        o.db.addNode(1, ObjectDataBase::NODE_DATA_T());
        addGroup(o.db, 61444, Tx, "Other line", {}, 1);
        o.db.deletePGN(1, 61444, Tx);
        o.settle();
        QCOMPARE(o.column(Tx, 1).first(), QStringLiteral("Engine speed"));

        // A reload fills both tables.
        o.db.setJ1939Setting("bamsupport", "1");
        o.settle();
        QVERIFY(!o.page.tableOverviewTx->item(0, 1)->data(mark).toBool());
        QCOMPARE(o.column(Tx, 1).size(), 3);
    }

    void lineSwitchShowsTheOtherLine()
    {
        Overview o;
        o.db.addNode(1, ObjectDataBase::NODE_DATA_T());
        addGroup(o.db, 65000, Rx, "Line 1 group", {}, 1);
        o.page.lineHandle(1);
        QVERIFY(o.column(Tx, 0).isEmpty());
        QCOMPARE(o.column(Rx, 0), QStringList{"65000 (0xfde8)"});
    }
};

QTEST_MAIN(TestJ1939PgnOverview)
#include "tst_j1939pgnoverview.moc"
