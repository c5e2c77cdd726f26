/*
 * Checks the form that edits the static UDS indication switch and a table of twelve function
 * names, and how both reach the general settings of a project. The Form helper fills a database,
 * then hands it to the form, which loads from it; edits stay in the widgets until saveData()
 * writes them back. The tests therefore look at the widgets after loading and at the database
 * after saving.
 */
#include "guitestsupport.h"
#include "objectdatabase.h"
#include "uds/udsindicationform.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

namespace {

using Settings = QList<QPair<QString, QString>>;

struct Form
{
    // Declared before the form so that the form is destroyed first and its database pointer stays
    // valid until then.
    ObjectDataBase db;
    UDSIndicationForm form;

    explicit Form(const Settings& settings = Settings())
    {
        db.createNewDataBase();
        db.addNode(0, ObjectDataBase::NODE_DATA_T());
        for (const auto& setting : settings)
            db.setGeneralSetting(setting.first, setting.second);
        // Comes last because the form reads its values here; the settings stored above are what it
        // shows.
        form.setDatabase(&db);
    }
    QTableWidgetItem* name(int row) const { return form.tblFunctions->item(row, 3); }
    // Types `text` into the name cell of `row` through its editor.
    void type(int row, const QString& text)
    {
        QTableWidget* table = form.tblFunctions;
        const QModelIndex index = table->model()->index(row, 3);
        QAbstractItemDelegate* delegate = table->itemDelegateForColumn(3);
        // The delegate is called directly, without an editing session of the view: it creates the
        // editor, and setModelData() takes the text back to the cell. The view does not know this
        // editor, so it is deleted here.
        QWidget* editor = delegate->createEditor(table->viewport(), QStyleOptionViewItem(), index);
        auto* line = qobject_cast<QLineEdit*>(editor);
        QVERIFY(line);
        line->setText(text);
        delegate->setModelData(editor, table->model(), index);
        delete editor;
    }
};

} // namespace

class TestUDSIndicationForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }

    void table()
    {
        UDSIndicationForm form;
        QCOMPARE(form.tblFunctions->rowCount(), 12);
        QCOMPARE(form.tblFunctions->columnCount(), 4);
        QCOMPARE(form.tblFunctions->item(2, 0)->text(), QStringLiteral("22h/2Eh"));
        QCOMPARE(form.tblFunctions->item(2, 1)->text(), QStringLiteral("UDS_READ_WRITE_ID"));
        QCOMPARE(form.tblFunctions->item(2, 1)->toolTip(),
                 QStringLiteral("Runtime registration function: udsEventRegister_UDS_READ_WRITE_ID()"));
        QCOMPARE(form.tblFunctions->item(11, 2)->text(), QStringLiteral("Generic / manufacturer-specific services"));
        // Compared as a whole: this cell is neither selectable nor editable.
        QCOMPARE(form.tblFunctions->item(0, 1)->flags(), Qt::ItemIsEnabled);
        QVERIFY(form.tblFunctions->item(0, 3)->flags() & Qt::ItemIsEditable);
        // Other tests pair row numbers with setting keys, for example row 7 with
        // uds_fct_routine_ctrl, so they depend on the order of the events.
        QCOMPARE(form.events().at(9).key, QStringLiteral("uds_fct_req_commgt"));
        // Before the first load the table is enabled.
        QVERIFY(form.tblFunctions->isEnabled());
        // No database was set; saving must simply return.
        form.saveData();
    }

    void newProject()
    {
        Form form;
        QVERIFY(!form.form.cbStaticIndication->isChecked());
        QVERIFY(!form.form.tblFunctions->isEnabled());
        QVERIFY(!form.form.lblHint->isEnabled());
        for (int row = 0; row < 12; ++row)
            QVERIFY(form.name(row)->text().isEmpty());
        // Saving unchanged values tells the project nothing.
        QSignalSpy notices(&form.db, &ObjectDataBase::updateNotify);
        form.form.saveData();
        QCOMPARE(notices.count(), 0);
    }

    void loads_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("on");
        // Only the exact text 1 switches the box on; 2 and yes count as off. The name in row 7 is
        // loaded in either case.
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("other text") << "yes" << false;
        QTest::newRow("2") << "2" << false;
    }
    void loads()
    {
        QFETCH(QString, stored);
        QFETCH(bool, on);
        Form form(Settings{{"uds_static_indication", stored}, {"uds_fct_routine_ctrl", "appRoutine"}});
        QCOMPARE(form.form.cbStaticIndication->isChecked(), on);
        QCOMPARE(form.form.tblFunctions->isEnabled(), on);
        QCOMPARE(form.name(7)->text(), QStringLiteral("appRoutine"));
    }

    void checkingEnablesAtOnceAndSavesLater()
    {
        Form form;
        form.form.cbStaticIndication->setChecked(true);
        QVERIFY(form.form.tblFunctions->isEnabled());
        QVERIFY(form.form.lblHint->isEnabled());
        // Checking the box changes the widgets alone; the setting is still unwritten.
        QVERIFY(form.db.getGeneralSetting(QStringLiteral("uds_static_indication")).isEmpty());
        form.form.saveData();
        QCOMPARE(form.db.getGeneralSetting(QStringLiteral("uds_static_indication")), QStringLiteral("1"));
        form.form.cbStaticIndication->setChecked(false);
        form.form.saveData();
        // Switching off stores 0 instead of removing the setting.
        QCOMPARE(form.db.getGeneralSetting(QStringLiteral("uds_static_indication")), QStringLiteral("0"));
    }

    void names_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("refused");
        // Outer blanks are cut, so three blanks become an empty name, which is accepted and clears
        // the old one. A name that starts with a digit or has a blank inside is refused with one
        // dialog, and the old name stays stored.
        QTest::newRow("trimmed") << "  appReadId  " << "appReadId" << false;
        QTest::newRow("emptied") << "   " << "" << false;
        QTest::newRow("leading digit") << "1read" << "old" << true;
        QTest::newRow("blank inside") << "app read" << "old" << true;
    }
    void names()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, refused);
        Form form(Settings{{"uds_fct_id_data_transmit", "old"}});
        // Has to exist before the name is typed, so that the dialog of a refused name is counted.
        DialogAnswerer answers;
        form.type(2, typed);
        QTRY_COMPARE(answers.titles.size(), refused ? 1 : 0);
        // Saved with the box unchecked too.
        QVERIFY(!form.form.cbStaticIndication->isChecked());
        form.form.saveData();
        QCOMPARE(form.db.getGeneralSetting(QStringLiteral("uds_fct_id_data_transmit")), stored);
    }

    void setDatabaseReplacesUnsavedEdits()
    {
        Form form(Settings{{"uds_fct_generic", "appGeneric"}});
        // Set on the item directly, past the delegate. Calling setDatabase() again, even with the
        // same database, reloads the table and drops this text.
        form.name(11)->setText(QStringLiteral("typed"));
        form.form.setDatabase(&form.db);
        QCOMPARE(form.name(11)->text(), QStringLiteral("appGeneric"));
    }
};

QTEST_MAIN(TestUDSIndicationForm)
#include "tst_udsindicationform.moc"
