/*
 * Checks the two dialogs through which a PGN enters a project: one where the number is typed, one
 * where a row of the reference tables is picked. The typed number shows in a spin box, a hex text
 * and two page boxes, and the tests change one of these and compare the others. The import list is
 * built on demand and read through its filter. The import itself runs from the signal editor, with
 * a DialogAnswerer handing the opened dialog to a callback. Those import tests build the fixture
 * project in a local database, so none depends on what another stored.
 */
#include "guitestsupport.h"
#include "j1939/addpgndialog.h"
#include "j1939/j1939signalform.h"
#include "framework/brisaltreewidget.h"
#include "j1939/j1939signalformui.h"
#include "j1939/pgnfiltermodel.h"
#include "j1939/pgnimportdialog.h"
#include "j1939fixture.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeWidget>

using namespace j1939fixture;

namespace {

// Reads through the view's model, so the rows come as filtered and in the order shown. A row is
// one tab-separated text whose first part is the decimal PGN, so the row of 65265 yields "65265".
QStringList shownRows(const PGNImportDialog& dialog)
{
    QStringList rows;
    const QAbstractItemModel* model = dialog.listView->model();
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, 0).data().toString().section('\t', 0, 0);
    return rows;
}

// Chooses the first row the filter keeps and the direction, then OK.
std::function<int(QDialog*)> importFirst(const QString& filter, bool receive)
{
    // Both arguments are captured by value because the callback runs later, when importPGNSlot
    // opens the dialog and importFirst has long returned. A dialog of another type is answered
    // with Rejected.
    return [filter, receive](QDialog* dialog) {
        auto* import = qobject_cast<PGNImportDialog*>(dialog);
        if (!import)
            return int(QDialog::Rejected);
        import->edtFilter->setText(filter);
        import->listView->setCurrentIndex(import->listView->model()->index(0, 0));
        (receive ? import->rbRx : import->rbTx)->setChecked(true);
        import->buttonBox->button(QDialogButtonBox::Ok)->click();
        return int(QDialog::Accepted);
    };
}

} // namespace

class TestJ1939Dialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }

    // ---- Add PGN ------------------------------------------------------------------

    void addPgnOpensEmpty()
    {
        AddPGNDialog dialog;
        // Preselects receive. Without this call the dialog starts on transmit, as the direction
        // check in addPgnFieldsFollowEachOther shows.
        dialog.setTransmit(false);
        QCOMPARE(dialog.spPGN->value(), 0);
        QVERIFY(dialog.leSPN->text().isEmpty());
        QVERIFY(!dialog.cbDP->isChecked() && !dialog.cbEDP->isChecked());
        QVERIFY(dialog.rbRx->isChecked());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Add PGN"));
        dialog.buttonBox->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void addPgnFieldsFollowEachOther_data()
    {
        // "how" names the field that is operated: decimal sets the spin box, hex sets the text,
        // edp and dp set the spin box first and then switch one page box. The columns from "value"
        // on are the state expected afterwards.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("hex");
        QTest::addColumn<bool>("dp");
        QTest::addColumn<bool>("edp");
        QTest::newRow("decimal") << "decimal" << "65265" << 65265 << "fef1" << false << false;
        QTest::newRow("hex in capitals") << "hex" << "FEF1" << 65265 << "fef1" << false << false;
        QTest::newRow("data page") << "decimal" << "65536" << 65536 << "10000" << true << false;
        QTest::newRow("extended data page") << "decimal" << "131072" << 131072 << "20000" << false << true;
        QTest::newRow("both pages") << "decimal" << "262143" << 262143 << "3ffff" << true << true;
        // 0x40000 is 262144, one more than 18 bits can hold, so the value stops at 262143 and the
        // text is rewritten to 3ffff.
        QTest::newRow("hex above the range") << "hex" << "40000" << 262143 << "3ffff" << true << true;
        // Text that is no hex number counts as 0. The spin box is at 0 already, so its value does
        // not change and the typed text is left standing.
        QTest::newRow("no hex number") << "hex" << "xyz" << 0 << "xyz" << false << false;
        // Ticking EDP adds bit 17: 65265 + 131072 = 196337, which is 0x2fef1.
        QTest::newRow("EDP box") << "edp" << "65265" << 196337 << "2fef1" << false << true;
        // 65536 is the data page bit (bit 16) alone, so clearing the box leaves 0.
        QTest::newRow("DP box off") << "dp" << "65536" << 0 << "0" << false << false;
    }
    void addPgnFieldsFollowEachOther()
    {
        QFETCH(QString, how);
        QFETCH(QString, input);
        QFETCH(int, value);
        QFETCH(QString, hex);
        QFETCH(bool, dp);
        QFETCH(bool, edp);
        AddPGNDialog dialog;
        if (how == "hex") {
            dialog.leSPN->setText(input);
        } else {
            dialog.spPGN->setValue(input.toInt());
            if (how == "edp")
                dialog.cbEDP->setChecked(true);
            else if (how == "dp")
                dialog.cbDP->setChecked(false);
        }
        QCOMPARE(dialog.spPGN->value(), value);
        QCOMPARE(dialog.leSPN->text(), hex);
        QCOMPARE(dialog.cbDP->isChecked(), dp);
        QCOMPARE(dialog.cbEDP->isChecked(), edp);
        dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
        // Starts at a value that is neither direction, so the Tx compared below must have been
        // written by getPgn through its parameter.
        quint8 direction = 0;
        QCOMPARE(dialog.getPgn(direction), quint32(value));
        QCOMPARE(direction, Tx);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void nonHexTypingKeepsTheTextOnlyAtZero()
    {
        AddPGNDialog dialog;
        // A value other than 0 is needed first: the bad text then changes 12 to 0, and that change
        // rewrites the text. In the row "no hex number" above the value was 0 from the start, so
        // nothing replaced "xyz".
        dialog.spPGN->setValue(12);
        dialog.leSPN->setText("zz");
        QCOMPARE(dialog.spPGN->value(), 0);
        QCOMPARE(dialog.leSPN->text(), QStringLiteral("0"));
    }

    // ---- PGN import -------------------------------------------------------------------

    void listOfTheReferenceTables()
    {
        // Declared before the dialog and therefore destroyed after it. In the other order the
        // owner would delete its child, which lies on the stack.
        QWidget owner;
        PGNImportDialog dialog(&owner);
        QVERIFY(!dialog.listBuilt());
        // The list is filled by this call and not by the constructor. The second call checks that
        // building again adds no row twice.
        dialog.buildList();
        dialog.buildList();
        // The receive group first, then the transmit groups in one ascending
        // pass with the NMEA 2000 groups; the group with an untyped
        // parameter is left out.
        QCOMPARE(shownRows(dialog), (QStringList{"65000", "61443", "61444", "65226", "65262", "65265", "65270",
                                                 "126720", "127488", "129025", "130306"}));
        QStandardItemModel* model = dialog.listModel();
        // Rows count from 0 in the order compared above: 5 is 65265 and 8 is 127488, an NMEA 2000
        // group whose row has its own text colour.
        QCOMPARE(model->item(5)->text(), QStringLiteral("65265\t0xfef1\tVehicle speed group\t4"));
        QCOMPARE(model->item(8)->foreground().color(), QColor(25, 25, 250));
        QVERIFY(!(model->item(5)->flags() & Qt::ItemIsEditable));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("PGN Import"));
    }

    void filterKeepsMatchingRows_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("hexadecimal in capitals") << "FEF1" << QStringList{"65265"};
        QTest::newRow("decimal") << "65265" << QStringList{"65265"};
        QTest::newRow("part of a name") << "SPEED" << QStringList{"61444", "65265"};
        QTest::newRow("empty") << "" << QStringList{"65000", "61443", "61444", "65226", "65262", "65265", "65270",
                                                     "126720", "127488", "129025", "130306"};
    }
    void filterKeepsMatchingRows()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, rows);
        PGNImportDialog dialog;
        dialog.buildList();
        dialog.edtFilter->setText(filter);
        // The filter model keeps the text in lower case, so FEF1 finds the row that shows 0xfef1.
        QCOMPARE(dialog.filterModel()->filterText(), filter.toLower());
        QCOMPARE(shownRows(dialog), rows);
    }

    void importThroughTheEditor()
    {
        ObjectDataBase db;
        build(db);
        J1939SignalForm form;
        form.setDatabase(&db);
        form.lineHandle(0);
        QVERIFY(form.importDialog()->parent() == &form);
        // A pending edit of the shown group is stored before the import.
        QTreeWidgetItem* shown = form.pgnItem(Tx, 61444);
        // setCurrentItem emits no itemClicked, so the page's click slot is called directly to show
        // the group before its name is edited.
        form.form()->treeWidget->setCurrentItem(shown);
        form.on_treeWidget_itemClicked(shown, 0);
        form.form()->edtPgnName->setText("Pending");
        DialogAnswerer answers;
        answers.dialogs = importFirst("FEF1", true);
        form.importPGNSlot();
        // A transmit group of the table, imported as receive group; it
        // already is one in the fixture, so it is refused.
        QCOMPARE(answers.titles, QStringList{"This PGN already exists in the project."});
        QCOMPARE(answers.texts, QStringList{"The PGN has not been imported."});

        // The edit is stored although the import was refused, so storing must not depend on the
        // import's success.
        QCOMPARE(db.getPGNName(0, 61444, Tx), QStringLiteral("Pending"));
        // The answerer collects titles and texts over several dialogs. They are emptied so that
        // the next checks see the second import alone.
        answers.titles.clear();
        answers.texts.clear();
        answers.dialogs = importFirst("65262", true);
        form.importPGNSlot();
        QVERIFY(answers.titles.isEmpty());
        ObjectDataBase::PGN group;
        QVERIFY(db.getPGNData(0, 65262, Rx, group));
        QCOMPARE(group.name, QStringLiteral("Temperature group"));
        QCOMPARE(db.getSPNs(0, 65262, Rx), (QList<quint32>{110, 174}));
        // mappingcount has to agree with the number of SPNs stored for the group, 2 here.
        QCOMPARE(group.mappingcount, quint16(db.getSPNs(0, 65262, Rx).size()));
        ObjectDataBase::SPN spn;
        QVERIFY(db.getSPNData(0, 65262, Rx, 174, spn));
        // The SPNs must carry the direction chosen in the dialog, like their group, and not the
        // one the table gives them.
        QCOMPARE(spn.direction, Rx);
        QCOMPARE(spn.bitposition, quint16(8));
        QVERIFY(form.pgnItem(Rx, 65262));
        QCOMPARE(form.pgnItem(Rx, 65262)->childCount(), 2);

        // A second import in the same direction warns; the other direction
        // is a second group.
        form.importPGNSlot();
        QCOMPARE(answers.texts, QStringList{"The PGN has not been imported."});
        // The direction is part of a group's key, so 65262 can stand as receive and as transmit
        // group side by side.
        answers.dialogs = importFirst("65262", false);
        form.importPGNSlot();
        QVERIFY(db.existsPGN(0, 65262, Tx));
    }

    void importRefusesStackGroups()
    {
        ObjectDataBase db;
        build(db);
        db.setJ1939Setting("diagsupport", "1");
        db.setJ1939Setting("diagsupport_dm1", "1");
        J1939SignalForm form;
        form.setDatabase(&db);
        form.lineHandle(0);
        DialogAnswerer answers;
        // The fixture holds no group 65226, so this refusal cannot come from the check for
        // duplicates. With the two settings above the stack sends DM1 itself, which is this PGN.
        answers.dialogs = importFirst("65226", false);
        form.importPGNSlot();
        QCOMPARE(answers.texts, QStringList{"This PGN is handled directly by the stack or a stack extension."});
        QVERIFY(!db.existsPGN(0, 65226, Tx));
    }
};

QTEST_MAIN(TestJ1939Dialogs)
#include "tst_j1939dialogs.moc"
