/*
 * Checks the table model over the UDS services of a project, with one row per service and separate
 * values for each line, by writing through the model and reading the database, or the reverse.
 * Table supplies a database with two lines and no service settings, with the model attached. One
 * stored session list feeds columns 3 to 6, the check boxes for sessions 1 to 4, and column 7,
 * which edits the entries from 0x40 up as text. The model keeps what it has read until a change
 * notice, so the order of reads and outside writes matters.
 */
#include "guitestsupport.h"
#include "objectdatabase.h"
#include "uds/udsservicesform.h"
#include "uds/udsservicesmodel.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace {

constexpr UDS::SID kSession = UDS::DiagnosticSessionControl;
constexpr UDS::SID kTester = UDS::TesterPresent;

struct Table
{
    // Declared before the model so that it outlives it.
    ObjectDataBase db;
    UDSServicesModel model;

    Table()
    {
        db.createNewDataBase();
        db.addNode(0, ObjectDataBase::NODE_DATA_T());
        db.addNode(1, ObjectDataBase::NODE_DATA_T());
        // A new project has default services: every test starts from none.
        for (quint8 line : {0, 1}) {
            for (UDS::SID sid : UDSSIDDefinitions::getSIDNames().keys()) {
                db.setUDSServiceActive(line, sid, false);
                db.setUDSServiceSessions(line, sid, QString());
                db.setUDSServiceUserLevels(line, sid, QString());
                db.setUDSAuthentication(line, sid, QString());
            }
        }
        model.setDatabase(&db);
    }
    QModelIndex at(UDS::SID sid, int column) const
    {
        // Rows follow the key order of the SID names, which rowsAndTexts() checks at both ends.
        const int row = UDSSIDDefinitions::getSIDNames().keys().indexOf(sid);
        return model.index(row, column);
    }
    bool check(UDS::SID sid, int column, bool on)
    {
        return model.setData(at(sid, column), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    bool checked(UDS::SID sid, int column) const
    {
        return model.data(at(sid, column), Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    // Reads the database itself, not the values kept by the model.
    QString sessions(UDS::SID sid, quint8 line = 0) { return db.getUDSServiceSessions(line, sid); }
};

} // namespace

class TestUDSServicesModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }

    void rowsAndTexts()
    {
        Table table;
        QCOMPARE(table.model.rowCount(), 22);
        QCOMPARE(table.model.columnCount(), 10);
        QCOMPARE(table.model.sidOfRow(0), UDS::DiagnosticSessionControl);
        QCOMPARE(table.model.sidOfRow(21), UDS::LinkControl);
        // The service id in hexadecimal and decimal: 0x3e is 62, and 0x85 is 133.
        QCOMPARE(table.model.data(table.at(kTester, 1)).toString(), QStringLiteral("0x3e/62"));
        QCOMPARE(table.model.data(table.at(UDS::ControlDTCSetting, 1)).toString(), QStringLiteral("0x85/133"));
        QCOMPARE(table.model.data(table.at(kTester, 2)).toString(), QStringLiteral("Tester Present"));
        QCOMPARE(table.model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("PRGS"));
        QCOMPARE(table.model.headerData(5, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QStringLiteral("ExtendedDiagnosticDession"));
        QCOMPARE(table.model.headerData(8, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QStringLiteral("e.g. 2,4,6, .... "));
        QVERIFY(!table.model.headerData(0, Qt::Vertical).isValid());
        QVERIFY(!table.model.setHeaderData(0, Qt::Horizontal, QStringLiteral("x")));
        // Three kinds of column: check box, fixed text and editable text. The flags are compared
        // whole, so none of these three cells is selectable.
        QCOMPARE(table.model.flags(table.at(kTester, 0)), Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        QCOMPARE(table.model.flags(table.at(kTester, 1)), Qt::ItemIsEnabled);
        QCOMPARE(table.model.flags(table.at(kTester, 7)), Qt::ItemIsEditable | Qt::ItemIsEnabled);
        QVERIFY(!table.model.setData(table.at(kTester, 1), QStringLiteral("0x3f/63")));
    }

    void withoutDatabase()
    {
        // The rows come from the fixed list of services, so they are there without a database,
        // while values are invalid and writes are refused.
        UDSServicesModel model;
        QCOMPARE(model.rowCount(), 22);
        QVERIFY(!model.data(model.index(0, 1)).isValid());
        QVERIFY(!model.data(model.index(0, 0), Qt::CheckStateRole).isValid());
        QVERIFY(!model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    }

    void standardSessions_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("written");
        // Column minus 2 is the session number. Here column 4 takes session 2 out of 1,2,3,4, and
        // what is left is written in hexadecimal although it was stored in decimal.
        QTest::newRow("unchecking PRGS") << "1,2,3,4" << 4 << false << "0x1,0x3,0x4";
        QTest::newRow("unchecking the last one") << "0x1" << 3 << false << "";
        QTest::newRow("checking EXTDS on nothing") << "" << 5 << true << "0x3";
        // The new 0x4 lands in numeric order, between 0x1 and 0x40.
        QTest::newRow("manufacturer sessions stay") << "0x1,0x40" << 6 << true << "0x1,0x4,0x40";
        QTest::newRow("duplicates stay when another is set") << "0x3,0x3" << 3 << true << "0x1,0x3,0x3";
        QTest::newRow("clearing removes every copy") << "0x3,0x1,0x3" << 5 << false << "0x1";
        // The list is read as 1 and 2, since x is no number; adding session 4 writes 0x1,0x2,0x4
        // and x is lost.
        QTest::newRow("entries that are no numbers go") << "1, x ,2" << 6 << true << "0x1,0x2,0x4";
    }
    void standardSessions()
    {
        QFETCH(QString, stored);
        QFETCH(int, column);
        QFETCH(bool, on);
        QFETCH(QString, written);
        Table table;
        // Written before the model has read anything, so no kept value can hide it.
        table.db.setUDSServiceSessions(0, kSession, stored);
        QSignalSpy changed(&table.model, &QAbstractItemModel::dataChanged);
        QVERIFY(table.check(kSession, column, on));
        QCOMPARE(table.sessions(kSession), written);
        QCOMPARE(table.checked(kSession, column), on);
        QVERIFY(changed.count() >= 1);
        // The same state again writes nothing.
        QVERIFY(!table.check(kSession, column, on));
    }

    void checkBoxesShowTheSessions()
    {
        Table table;
        table.db.setUDSServiceSessions(0, kSession, QStringLiteral("1,2,3,4"));
        for (int column = 3; column <= 6; ++column)
            QVERIFY(table.checked(kSession, column));
        QVERIFY(!table.checked(kTester, 3));
    }

    void manufacturerSessions_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("shown");
        // An entry replaces the stored sessions from 0x40 to 0xff and leaves the lower ones: 0x1
        // and 0x3 stay, 0x40 and 0x5e join them.
        QTest::newRow("added to the standard ones") << "0x1,0x3" << "0x40, 0x5e" << true << "0x1,0x3,0x40,0x5e"
                                                    << "0x40,0x5e";
        // The entry counts as accepted although 0x20 is dropped and the stored list stays 0x1.
        QTest::newRow("below 0x40 is ignored") << "0x1" << "0x20" << true << "0x1" << "";
        QTest::newRow("replaced, up to 0xff") << "0x1,0x41,0xff" << "0x50" << true << "0x1,0x50" << "0x50";
        QTest::newRow("cleared") << "0x2,0x60,0xfe" << "" << true << "0x2" << "";
        // One value out of range refuses the whole entry, so nothing is written, not even for the
        // valid 0x41.
        QTest::newRow("above 0xff is refused") << "0x1,0x41" << "0x41,0x100" << false << "0x1,0x41" << "0x41";
    }
    void manufacturerSessions()
    {
        QFETCH(QString, stored);
        QFETCH(QString, entered);
        QFETCH(bool, accepted);
        QFETCH(QString, written);
        QFETCH(QString, shown);
        Table table;
        // The check of column 3 below looks for 0x1 at the start of this text, so a new row that
        // has session 1 must list it first.
        table.db.setUDSServiceSessions(0, kSession, stored);
        QCOMPARE(table.model.setData(table.at(kSession, 7), entered), accepted);
        QCOMPARE(table.sessions(kSession), written);
        QCOMPARE(table.model.data(table.at(kSession, 7)).toString(), shown);
        // The standard sessions are left to the check boxes.
        QCOMPARE(table.checked(kSession, 3), stored.startsWith(QLatin1String("0x1")));
        // Entering exactly what is shown writes nothing.
        QVERIFY(!table.model.setData(table.at(kSession, 7), shown));
    }

    void textsAndActiveFlag()
    {
        Table table;
        QVERIFY(table.model.setData(table.at(kTester, 8), QStringLiteral("2,4")));
        QVERIFY(table.model.setData(table.at(kTester, 9), QStringLiteral("cert 'A'")));
        QVERIFY(table.check(kTester, 0, true));
        QCOMPARE(table.db.getUDSServiceUserLevels(0, kTester), QStringLiteral("2,4"));
        QCOMPARE(table.db.getUDSAuthentication(0, kTester), QStringLiteral("cert 'A'"));
        QVERIFY(table.db.isUDSServiceActive(0, kTester));
        QVERIFY(table.checked(kTester, 0));
        // A check box column takes no text.
        QVERIFY(table.model.setData(table.at(kTester, 0), QStringLiteral("no"), Qt::EditRole));
        QVERIFY(table.db.isUDSServiceActive(0, kTester));
        QVERIFY(!table.model.setData(table.at(kTester, 8), QStringLiteral("2,4")));
    }

    void lineAndDatabaseReset()
    {
        Table table;
        table.db.setUDSServiceSessions(1, kSession, QStringLiteral("0x2"));
        QVERIFY(!table.checked(kSession, 4));
        QSignalSpy reset(&table.model, &QAbstractItemModel::modelReset);
        table.model.setLine(1);
        QCOMPARE(reset.count(), 1);
        QVERIFY(table.checked(kSession, 4));
        QVERIFY(table.check(kSession, 3, true));
        QCOMPARE(table.sessions(kSession, 1), QStringLiteral("0x1,0x2"));
        QVERIFY(table.sessions(kSession, 0).isEmpty());

        ObjectDataBase other;
        other.createNewDataBase();
        other.addNode(0, ObjectDataBase::NODE_DATA_T());
        other.setUDSServiceActive(0, kTester, true);
        UDSServicesForm form;
        form.setDatabase(&table.db);
        form.setLine(1);
        // An index belongs to its model, so only the row number is taken from table.at() and a new
        // index is made from the form's model.
        const auto formChecked = [&form, &table](UDS::SID sid, int column) {
            const QModelIndex index = form.model()->index(table.at(sid, column).row(), column);
            return form.model()->data(index, Qt::CheckStateRole).toInt() == Qt::Checked;
        };
        QVERIFY(formChecked(kSession, 4));
        form.setDatabase(&other);
        QCOMPARE(form.model()->line(), quint8(0));
        QVERIFY(formChecked(kTester, 0));
        QVERIFY(!form.tvUDSServices->verticalHeader()->isVisible());
        QCOMPARE(form.tvUDSServices->columnWidth(2), 230);
    }

    void otherWritersAreSeen()
    {
        // The kept values go with a change notice of the project.
        Table table;
        // Reading first makes the model keep the value; without this, the last read would find the
        // new one even if notices were ignored.
        QVERIFY(!table.checked(kTester, 0));
        table.db.setUDSServiceActive(0, kTester, true);
        // An unrelated setting, written for the change notice that makes the model drop what it
        // kept.
        table.db.setGeneralSetting(QStringLiteral("any"), QStringLiteral("1"));
        QVERIFY(table.checked(kTester, 0));
    }

    void repaintReadsOnce()
    {
        Table table;
        // Asks for text and check state in every cell, including those that have no check box.
        const auto paint = [&table] {
            for (int row = 0; row < table.model.rowCount(); ++row) {
                for (int column = 0; column < table.model.columnCount(); ++column) {
                    table.model.data(table.model.index(row, column));
                    table.model.data(table.model.index(row, column), Qt::CheckStateRole);
                }
            }
        };
        paint();
        // Counted after the first pass has filled the kept values; the second pass must then run
        // no further statement.
        const int before = table.db.executedStatementCount();
        paint();
        QCOMPARE(table.db.executedStatementCount(), before);
    }
};

QTEST_MAIN(TestUDSServicesModel)
#include "tst_udsservicesmodel.moc"
