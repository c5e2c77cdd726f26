#include "framework/brisaltreewidget.h"
#include "framework/variablenamedelegate.h"
#include "guitestsupport.h"
#include "j1939/addpgndialog.h"
#include "j1939/j1939signalform.h"
#include "j1939/j1939signalformui.h"
#include "j1939/pgndestinationdialog.h"
#include "j1939fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidgetItem>

#include <functional>
#include <memory>

using namespace j1939fixture;

namespace {

struct Editor
{
    // Declared before the form because members are destroyed in reverse order: the form holds a
    // pointer to this database and has to go first.
    ObjectDataBase db;
    std::unique_ptr<J1939SignalForm> form;
    J1939SignalFormUi* ui = nullptr;

    // The optional callback runs after the standard content is built and before the form exists.
    // What it changes is therefore part of the first load and does not reach the form as a change
    // notice. It runs inside the constructor, so lambdas that capture the test's locals by
    // reference are fine.
    explicit Editor(const std::function<void(ObjectDataBase&)>& extra = {})
    {
        build(db);
        if (extra)
            extra(db);
        // The form gets its database before the line is chosen, since choosing the line is what
        // loads the groups. The ui pointer is borrowed from the form and is valid as long as the
        // form is.
        form = std::make_unique<J1939SignalForm>();
        form->setDatabase(&db);
        form->lineHandle(0);
        ui = form->form();
    }
    // Setting the current item from code emits no itemClicked signal, so the slot is called by
    // hand to show the item as a click would. A failed QVERIFY returns from this helper alone; the
    // calling test goes on and is reported as failed.
    void selectItem(QTreeWidgetItem* item)
    {
        QVERIFY(item);
        ui->treeWidget->setCurrentItem(item);
        form->on_treeWidget_itemClicked(item, 0);
    }
    // Selecting another group is also how the tests make the form store the pending edits of the
    // group shown before.
    void select(quint8 direction, quint32 pgn) { selectItem(form->pgnItem(direction, pgn)); }
    // Lets the queued change notices of the database reach the page.
    void settle()
    {
        // The first call delivers the queued notices; the second runs the slot that works them
        // off, so the test need not wait for a timer. Both are needed, in this order, before the
        // tree or page is compared after a direct change to the database.
        QCoreApplication::processEvents();
        form->updateTimerSlot();
    }
    QTableWidget* spns() const { return ui->tableSPN; }
    // The data type box is the cell widget itself, and its item data holds the type number.
    // Compare currentData, not the index, since the position in the list is not the type number.
    QComboBox* typeBox(int row) const { return qobject_cast<QComboBox*>(spns()->cellWidget(row, 2)); }
    // The check box sits inside a container widget in the cell, hence the search among its
    // children. The row must exist, because the container is used without a null check.
    QCheckBox* managedBox(int row) const { return spns()->cellWidget(row, 3)->findChild<QCheckBox*>(); }
    // A cell without an item reads as an empty string, so an empty result does not tell a blank
    // cell from one that has no item.
    QString cell(int row, int column) const
    {
        const QTableWidgetItem* item = spns()->item(row, column);
        return item ? item->text() : QString();
    }
    // The numbers come back in the order the database keeps them, not sorted: tests of moving and
    // adding rows rely on lists such as 2, 1, 3.
    QList<quint32> stored(quint8 direction, quint32 pgn) { return db.getSPNs(0, pgn, direction); }
    // The result of the lookup is not looked at. Tests that have to know whether a group is there
    // ask existsPGN instead.
    ObjectDataBase::PGN group(quint8 direction, quint32 pgn)
    {
        ObjectDataBase::PGN record;
        db.getPGNData(0, pgn, direction, record);
        return record;
    }
    ObjectDataBase::SPN spn(quint8 direction, quint32 pgn, quint32 number)
    {
        ObjectDataBase::SPN record;
        db.getSPNData(0, pgn, direction, number, record);
        return record;
    }
    // The loop condition also covers a null item, which gives an empty list. A branch that is gone
    // and a branch without children thus look the same to the caller.
    QStringList childTexts(QTreeWidgetItem* item) const
    {
        QStringList texts;
        for (int i = 0; item && i < item->childCount(); ++i)
            texts << item->child(i)->text(0);
        return texts;
    }
    // Compares the whole text of the action and gives a null pointer when there is no match, so
    // callers either verify the result or use it directly where the action must be present.
    QAction* menuAction(const QList<QAction*>& actions, const QString& text) const
    {
        for (QAction* action : actions) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
};

// Answers the paste destination dialog with a number and a direction
// (nullptr: neither radio button).
std::function<int(QDialog*)> pasteInto(const QString& number, const char* direction)
{
    // The direction is captured as a pointer, not as a copy of the text, so the characters must
    // live until the dialog has been answered. Literals do; pasteRefusals keeps its byte array in
    // a local variable for this reason. The function returns Rejected on both paths, while tests
    // with a valid destination still expect the paste to happen after the click on OK.
    return [number, direction](QDialog* dialog) {
        auto* destination = qobject_cast<PgnDestinationDialog*>(dialog);
        if (!destination)
            return int(QDialog::Rejected);
        destination->edtObject->setText(number);
        if (direction)
            (QByteArray(direction) == "tx" ? destination->rbTX : destination->rbRX)->setChecked(true);
        destination->buttonBox->button(QDialogButtonBox::Ok)->click();
        return int(QDialog::Rejected);
    };
}

std::function<int(QDialog*)> addNumber(int pgn, bool transmit)
{
    // Works like pasteInto for the dialog that adds a group, but reports Accepted after the click.
    // A dialog of another type is rejected, so an unexpected dialog does not get numbers written
    // into it.
    return [pgn, transmit](QDialog* dialog) {
        auto* add = qobject_cast<AddPGNDialog*>(dialog);
        if (!add)
            return int(QDialog::Rejected);
        // A spin box clamps values outside its range without a word. The largest number used here,
        // 0x3FFFF, therefore has to lie within the range of the box, or the test would look for a
        // group that was not added.
        add->spPGN->setValue(pgn);
        (transmit ? add->rbTx : add->rbRx)->setChecked(true);
        add->buttonBox->button(QDialogButtonBox::Ok)->click();
        return int(QDialog::Accepted);
    };
}

} // namespace

class TestJ1939SignalForm : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test function, ahead of any form being created.
    void initTestCase() { setUpGuiTestApplication(); }

    // ---- showing and storing a group ----------------------------------------

    void numberLine_data()
    {
        // The text after the number depends on the upper byte of the group number. 61444 is
        // 0xF004, and 0xF0 (240) or more means broadcast. 61219 is 0xEF23: 0xEF is below 240, so
        // the low byte 0x23 is the destination address, 35. 59904 is stored in the project, yet
        // belongs to the stack and cannot be edited.
        QTest::addColumn<int>("direction");
        QTest::addColumn<quint32>("pgn");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("editable");
        QTest::newRow("broadcast") << int(Tx) << 61444u << "61444 / 0xf004 (broadcast)" << true;
        QTest::newRow("destination specific") << int(Rx) << 61219u << "61219 / 0xef23 (35)" << true;
        QTest::newRow("stored stack group") << int(Tx) << 59904u << "59904 / 0xea00" << false;
    }
    void numberLine()
    {
        QFETCH(int, direction);
        QFETCH(quint32, pgn);
        QFETCH(QString, line);
        QFETCH(bool, editable);
        // A stack group has its name field, which then carries a fixed notice, and its SPN table
        // disabled, and no rows are listed even though the group itself is stored.
        Editor e;
        e.select(quint8(direction), pgn);
        QCOMPARE(e.ui->lblPGNNumber->text(), line);
        QCOMPARE(e.ui->edtPgnName->isEnabled(), editable);
        QCOMPARE(e.ui->tableSPN->isEnabled(), editable);
        if (!editable) {
            QCOMPARE(e.ui->edtPgnName->text(), QStringLiteral("PGN handled by J1939 stack automatically"));
            QCOMPARE(e.spns()->rowCount(), 0);
        }
    }

    void statisticsAndBands()
    {
        // The group has one 8-bit and two 4-bit SPNs: 8 + 4 + 4 = 16 bits, 2 bytes. They start at
        // bits 0, 8 and 12, so the second and third share the second byte and are expected in the
        // same band colour, while the first has the other one.
        Editor e;
        e.select(Tx, 61444);
        QCOMPARE(e.ui->lblTotalLength->text(),
                 QStringLiteral("3 SPNs, 16 bits, 2 bytes, 3 application variables, 0 managed variables"));
        const QColor green(220, 254, 220);
        const QColor blue(220, 220, 254);
        QCOMPARE(e.spns()->item(0, 0)->background().color(), green);
        QCOMPARE(e.spns()->item(1, 0)->background().color(), blue);
        QCOMPARE(e.spns()->item(2, 1)->background().color(), blue);
        QCOMPARE(e.typeBox(1)->currentData().toInt(), 102);
        QCOMPARE(e.ui->tableWidget->item(4, 0)->text(), QStringLiteral("0"));
        // The name field rewrites the item with four hexadecimal digits.
        QCOMPARE(e.form->pgnItem(Tx, 61444)->text(0), QStringLiteral("PGN 61444 (0xf004) - Engine speed"));
    }

    void editsAreStoredWhenTheSelectionMoves()
    {
        // Setting the text of a cell or of the name field does not write to the database; the
        // selection of 61445 does. The spy is created after the first selection, so it counts the
        // notices of this store.
        Editor e;
        e.select(Tx, 61444);
        QSignalSpy notices(&e.db, &ObjectDataBase::updateNotify);
        e.ui->tableWidget->item(0, 0)->setText("100");
        e.ui->edtPgnName->setText("Engine speed 2");
        e.select(Tx, 61445);
        const ObjectDataBase::PGN stored = e.group(Tx, 61444);
        QCOMPARE(stored.cycletime_ms, quint16(100));
        QCOMPARE(stored.name, QStringLiteral("Engine speed 2"));
        QCOMPARE(stored.mappingcount, quint16(3));
        // Only the group changed: its unchanged SPN rows are not written.
        QCOMPARE(notices.count(), 1);
        // The outer first is the first notice, the inner one its first argument, a change set
        // wrapped in a QVariant. Its type shows that the group was written and not one of its
        // SPNs.
        QCOMPARE(notices.first().first().value<ObjectDataBase::ChangeSet>().type, ObjectDataBase::PGNChanged);

        // Showing a group and leaving it unchanged writes nothing.
        notices.clear();
        // This leaves the untouched 61445 and loads 61444 again, so it covers both halves: neither
        // leaving a group without edits nor filling the page may be taken for an edit.
        e.select(Tx, 61444);
        QCOMPARE(notices.count(), 0);
        QCOMPARE(e.ui->tableWidget->item(0, 0)->text(), QStringLiteral("100"));
    }

    void rowsStoreAsRecords()
    {
        // Gives SPN 2 a description and a default value that the test does not touch in the table.
        // They must survive a rename of the row, which means the row is merged into the stored
        // record and does not replace it with a fresh one.
        Editor e([](ObjectDataBase& db) {
            ObjectDataBase::SPN spn;
            db.getSPNData(0, 61444, Tx, 2, spn);
            spn.desc = QStringLiteral("set elsewhere");
            spn.defaultvalue = QStringLiteral("7");
            db.addSPN(0, 61444, Tx, 2, spn);
        });
        e.select(Tx, 61444);
        // Three kinds of edit are stored in one go: a name in column 6, a number in column 1 and a
        // click on the managed box. Hexadecimal input is accepted, so 0x20 becomes SPN 32. The
        // record moves to the new number: 3 is gone, and 32 keeps bit position 12.
        e.spns()->item(1, 6)->setText("Renamed");
        e.spns()->item(2, 1)->setText("0x20");
        e.managedBox(0)->click();
        e.select(Tx, 61445);
        QCOMPARE(e.stored(Tx, 61444), (QList<quint32>{1, 2, 32}));
        const ObjectDataBase::SPN renamed = e.spn(Tx, 61444, 2);
        QCOMPARE(renamed.name, QStringLiteral("Renamed"));
        QCOMPARE(renamed.desc, QStringLiteral("set elsewhere"));
        QCOMPARE(renamed.defaultvalue, QStringLiteral("7"));
        // An implementation of 0 marks a managed variable, which is what the click on the box
        // switched to.
        QCOMPARE(e.spn(Tx, 61444, 1).implementation, quint8(0));
        QCOMPARE(e.spn(Tx, 61444, 32).bitposition, quint16(12));

        // Two rows with one SPN number store as one SPN, the later row winning.
        e.select(Tx, 61444);
        // The rows now carry the numbers 2, 2 and 32. The first row is written as SPN 2 and then
        // overwritten by the second, so its name is lost, and the mapping count is 2, the number
        // of stored SPNs and not of rows.
        e.spns()->item(0, 1)->setText("2");
        e.spns()->item(0, 6)->setText("First row");
        e.select(Tx, 61445);
        QCOMPARE(e.stored(Tx, 61444), (QList<quint32>{2, 32}));
        QCOMPARE(e.spn(Tx, 61444, 2).name, QStringLiteral("Renamed"));
        QCOMPARE(e.group(Tx, 61444).mappingcount, quint16(2));
    }

    void settingsRowsFollowDirectionAndSafety_data()
    {
        // The four rows pair transmit and receive with and without safety. An ordinary receive
        // group hides the inhibit row, so its expected header is left empty and is not compared.
        // The same row comes back for a receive SDM under another header.
        QTest::addColumn<int>("direction");
        QTest::addColumn<quint32>("pgn");
        QTest::addColumn<bool>("safe");
        QTest::addColumn<QString>("cycleHeader");
        QTest::addColumn<bool>("inhibitShown");
        QTest::addColumn<QString>("inhibitHeader");
        QTest::addColumn<bool>("multiSourceShown");
        QTest::newRow("transmit") << int(Tx) << 61444u << false << "Cycle Time (ms)" << true << "Inhibit Time (ms)"
                                  << false;
        QTest::newRow("receive") << int(Rx) << 65265u << false << "Monitoring Time (ms)" << false << "" << true;
        QTest::newRow("transmit SDM") << int(Tx) << 61444u << true << "SCT (ms)" << true << "Inhibit Time (ms)"
                                      << false;
        QTest::newRow("receive SDM") << int(Rx) << 65265u << true << "SCT (ms)" << true << "SRVT (ms)" << true;
    }
    void settingsRowsFollowDirectionAndSafety()
    {
        QFETCH(int, direction);
        QFETCH(quint32, pgn);
        QFETCH(bool, safe);
        QFETCH(QString, cycleHeader);
        QFETCH(bool, inhibitShown);
        QFETCH(QString, inhibitHeader);
        QFETCH(bool, multiSourceShown);
        // Reads the stored group, changes the two safety fields and writes it back, so the
        // remaining fields and the SPNs stay as built. Safety support is switched on in all four
        // cases; the difference comes from the group alone.
        Editor e([&](ObjectDataBase& db) {
            db.setJ1939Setting("safetysupport", "1");
            ObjectDataBase::PGN group;
            db.getPGNData(0, pgn, quint8(direction), group);
            group.issafe = safe ? 1 : 0;
            group.safetytype = safe ? 2 : 0;
            db.addPGN(0, pgn, group);
        });
        e.select(quint8(direction), pgn);
        QTableWidget* settings = e.ui->tableWidget;
        QCOMPARE(settings->verticalHeaderItem(0)->text(), cycleHeader);
        QCOMPARE(!settings->isRowHidden(1), inhibitShown);
        // The header of a hidden row is of no interest, so it is compared just where the row is
        // shown.
        if (inhibitShown)
            QCOMPARE(settings->verticalHeaderItem(1)->text(), inhibitHeader);
        QCOMPARE(!settings->isRowHidden(3), multiSourceShown);
        QCOMPARE(e.ui->cbSafety->isEnabled(), safe);
        QCOMPARE(e.ui->cbSDM->isChecked(), safe);
        if (safe) {
            // The stored safety type 2 is expected as index 2 of the box. The managed box is
            // disabled because safety data messages carry application variables.
            QCOMPARE(e.ui->cbSafety->currentIndex(), 2);
            QVERIFY(!e.managedBox(0)->isEnabled());
        }
        QCOMPARE(e.ui->cbDirection->currentText(), direction == Tx ? QStringLiteral("Transmit") : QStringLiteral("Receive"));
        QVERIFY(!e.ui->cbDirection->isEnabled());
        // Without CAN FD the third tab is gone.
        QCOMPARE(e.ui->tabWidget->count(), 2);
    }

    void fdTrailerTabWithCanFd()
    {
        // The third tab depends on the CAN FD setting, not on the group: without it there are two
        // tabs. One trailer field is then edited and the other left alone, to show that storing
        // the edit does not reset its neighbour.
        Editor e([](ObjectDataBase& db) {
            db.setGeneralSetting("canfd_supported", "1");
            ObjectDataBase::PGN group;
            db.getPGNData(0, 61444, Tx, group);
            group.FD_TrailerFormat = 3;
            group.FD_AssuranceDataSize = 8;
            db.addPGN(0, 61444, group);
        });
        e.select(Tx, 61444);
        QCOMPARE(e.ui->tabWidget->count(), 3);
        QCOMPARE(e.ui->tabWidget->tabText(2), QStringLiteral("FD Trailer"));
        QCOMPARE(e.ui->cbFDTrailerFormat->currentIndex(), 3);
        e.ui->spAssuranceDS->setValue(16);
        e.select(Tx, 61445);
        QCOMPARE(e.group(Tx, 61444).FD_AssuranceDataSize, quint8(16));
        QCOMPARE(e.group(Tx, 61444).FD_TrailerFormat, quint8(3));
    }

    void safetyFlagNeedsEightBytesAtMost_data()
    {
        // The first three SPNs take 8 + 4 + 4 = 16 bits. With a 48-bit fourth SPN the sum is 64
        // bits, exactly 8 bytes, which is still accepted. With 56 bits it is 72 bits or 9 bytes,
        // one too many.
        QTest::addColumn<quint16>("lastType");
        QTest::addColumn<bool>("accepted");
        // UNSIGNED8 and two 4-bit fields (16 bits) and the last SPN
        QTest::newRow("8 bytes") << quint16(25) << true;   // UNSIGNED48
        QTest::newRow("9 bytes") << quint16(26) << false;  // UNSIGNED56
    }
    void safetyFlagNeedsEightBytesAtMost()
    {
        QFETCH(quint16, lastType);
        QFETCH(bool, accepted);
        Editor e([&](ObjectDataBase& db) {
            db.setJ1939Setting("safetysupport", "1");
            // The entries in braces start with the SPN number, the data type and the bit position.
            // The fourth SPN begins at bit 16, right behind the other three.
            addGroup(db, 61444, Tx, "Engine speed",
                     {{1, 5, 0, "a"}, {2, 102, 8, "b"}, {3, 102, 12, "c"}, {4, lastType, 16, "d"}});
            // Makes SPN 1 a managed variable, so the test can see its box cleared while the group
            // is an SDM and set again afterwards.
            ObjectDataBase::SPN managed;
            db.getSPNData(0, 61444, Tx, 1, managed);
            managed.implementation = 0;
            db.addSPN(0, 61444, Tx, 1, managed);
        });
        // Created before the selection, so a message raised by any later step is answered and its
        // text collected.
        DialogAnswerer answers;
        e.select(Tx, 61444);
        // The form is not shown in this test, so isVisible would be false for the box. isVisibleTo
        // asks whether it would be visible if the form were.
        QVERIFY(e.ui->cbSDM->isVisibleTo(e.form.get()));
        QVERIFY(e.managedBox(0)->isChecked());
        // The length check runs while the box is being checked, and a refusal clears it again
        // before this call returns. The next line can therefore read the final state without
        // processing events.
        e.ui->cbSDM->setChecked(true);
        QCOMPARE(e.ui->cbSDM->isChecked(), accepted);
        QCOMPARE(answers.texts,
                 accepted ? QStringList() : QStringList{"This PG is too long and cannot be sent/received as SDM."});
        // Safety data messages carry application variables only; off again,
        // the boxes follow the stored SPNs.
        QCOMPARE(e.managedBox(0)->isEnabled(), !accepted);
        QCOMPARE(e.managedBox(0)->isChecked(), !accepted);
        // While the flag is on, the managed SPN counts as an application variable, giving 4 and 0.
        // Clearing the flag has to bring the managed box back from the stored record, since the
        // box on screen has been cleared in the meantime.
        if (accepted) {
            QCOMPARE(e.ui->tableWidget->verticalHeaderItem(0)->text(), QStringLiteral("SCT (ms)"));
            QVERIFY(e.ui->lblTotalLength->text().endsWith("4 application variables, 0 managed variables"));
            e.ui->cbSDM->setChecked(false);
            QVERIFY(e.managedBox(0)->isEnabled());
            QVERIFY(e.managedBox(0)->isChecked());
        }
    }

    // The statistics line and the SDM check count the rows as they are
    // shown: a data type chosen or a string size typed since the group was
    // loaded counts at once.
    void countsFollowTheShownRows_data()
    {
        QTest::addColumn<quint16>("storedLast");
        QTest::addColumn<quint16>("chosenLast");
        QTest::addColumn<QString>("bits");
        QTest::addColumn<QString>("statistics");
        QTest::addColumn<bool>("safetyAccepted");
        // The three leading SPNs take 16 bits. Type 27 adds 64 for 80 bits or 10 bytes, type 25
        // adds 48 for 64 bits or 8 bytes, and type 121 adds the typed size of 56 for 72 bits or 9
        // bytes. The stored length would give the opposite safety answer in the first two cases.
        QTest::newRow("grows past 8 bytes") << quint16(25) << quint16(27) << QString()
                                            << "4 SPNs, 80 bits, 10 bytes" << false;
        QTest::newRow("shrinks to 8 bytes") << quint16(26) << quint16(25) << QString()
                                            << "4 SPNs, 64 bits, 8 bytes" << true;
        QTest::newRow("string size typed") << quint16(25) << quint16(121) << "56"
                                           << "4 SPNs, 72 bits, 9 bytes" << false;
    }
    void countsFollowTheShownRows()
    {
        QFETCH(quint16, storedLast);
        QFETCH(quint16, chosenLast);
        QFETCH(QString, bits);
        QFETCH(QString, statistics);
        QFETCH(bool, safetyAccepted);
        Editor e([&](ObjectDataBase& db) {
            db.setJ1939Setting("safetysupport", "1");
            addGroup(db, 61444, Tx, "Engine speed",
                     {{1, 5, 0, "a"}, {2, 102, 8, "b"}, {3, 102, 12, "c"}, {4, storedLast, 16, "d"}});
        });
        DialogAnswerer answers;
        e.select(Tx, 61444);
        // The type is looked up by its number because the list order is different. A number that
        // is not offered would give index -1 and an empty selection.
        e.typeBox(3)->setCurrentIndex(e.typeBox(3)->findData(chosenLast));
        if (!bits.isEmpty())
            e.spns()->item(3, 5)->setText(bits);
        // Compares just the start, as the counts of application and managed variables follow. On
        // failure the whole line is printed.
        QVERIFY2(e.ui->lblTotalLength->text().startsWith(statistics), qPrintable(e.ui->lblTotalLength->text()));
        e.ui->cbSDM->setChecked(true);
        // No selection change comes between the edit and the check box, so the database still has
        // the old type at this point and the answer has to come from the table.
        QCOMPARE(e.ui->cbSDM->isChecked(), safetyAccepted);
        QCOMPARE(answers.texts.isEmpty(), safetyAccepted);
    }

    // A number typed into a cell its field cannot hold is refused with a
    // message and stores nothing; one it holds is stored as typed.
    void numbersTheFieldsCannotHoldAreRefused_data()
    {
        // The limits are those of the fields: 65535 for 16 bits, 524287 (2^19 - 1) for an SPN
        // number and 7 for the priority. An empty maximum means the input is accepted. For a
        // refused input the last column is the value that was there before.
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("maximum");  // empty: accepted
        QTest::addColumn<quint32>("stored");
        QTest::newRow("cycle time 11 digits") << "settings" << 0 << 0 << "99999999999" << "65535" << 0u;
        QTest::newRow("cycle time 33 bits") << "settings" << 0 << 0 << "0x1FFFFFFFF" << "65535" << 0u;
        // Cut to 16 bits, 0x10000 would be 0, the same as the value already stored. In this row
        // the message and the restored cell text are what tell a refusal from a silent truncation.
        QTest::newRow("cycle time 17 bits") << "settings" << 0 << 0 << "0x10000" << "65535" << 0u;
        QTest::newRow("cycle time negative") << "settings" << 0 << 0 << "-1" << "65535" << 0u;
        QTest::newRow("cycle time with letters") << "settings" << 0 << 0 << "12abc" << "65535" << 0u;
        QTest::newRow("cycle time largest") << "settings" << 0 << 0 << "65535" << "" << 65535u;
        QTest::newRow("cycle time hexadecimal") << "settings" << 0 << 0 << "0x10" << "" << 16u;
        QTest::newRow("priority 12") << "settings" << 2 << 0 << "12" << "7" << 6u;
        QTest::newRow("priority 7") << "settings" << 2 << 0 << "7" << "" << 7u;
        QTest::newRow("SPN number 11 digits") << "spns" << 0 << 1 << "99999999999" << "524287" << 1u;
        QTest::newRow("SPN number 20 bits") << "spns" << 0 << 1 << "524288" << "524287" << 1u;
        QTest::newRow("SPN number 19 bits") << "spns" << 0 << 1 << "524287" << "" << 524287u;
        QTest::newRow("position 17 bits") << "spns" << 1 << 0 << "65536" << "65535" << 8u;
    }
    void numbersTheFieldsCannotHoldAreRefused()
    {
        QFETCH(QString, table);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, maximum);
        QFETCH(quint32, stored);
        Editor e;
        e.select(Tx, 61444);
        // Bit positions are read-only until this box is checked, and the last data row types into
        // such a cell.
        e.ui->cbEditablePositions->setChecked(true);
        QTableWidget* cells = table == QLatin1String("settings") ? e.ui->tableWidget : e.spns();
        const QString before = cells->item(row, column)->text();
        bool edited = false;
        // typeIntoCell returns the messages it met. The edited flag is checked first, so that an
        // unchanged cell is not taken for a refusal when the text was not entered at all.
        const QStringList told = typeIntoCell(cells, row, column, typed, &edited);
        QVERIFY(edited);
        if (maximum.isEmpty()) {
            QVERIFY(told.isEmpty());
            // Accepted input stays in the cell as it was typed: 0x10 is still shown in
            // hexadecimal, although the number stored is 16.
            QCOMPARE(cells->item(row, column)->text(), typed);
        } else {
            QCOMPARE(told, QStringList{QStringLiteral("'%1' is no number from 0 to %2.").arg(typed, maximum)});
            QCOMPARE(cells->item(row, column)->text(), before);
        }
        // Stored when the selection moves on.
        e.select(Tx, 61445);
        // Picks the stored field that belongs to the edited cell. In the settings table row 0 is
        // the cycle time and row 2 the priority. An SPN number is searched for in the list,
        // because a changed number is a changed key; for refused input this shows that SPN 1 is
        // still there.
        const ObjectDataBase::PGN group = e.group(Tx, 61444);
        if (table == QLatin1String("settings")) {
            QCOMPARE(row == 0 ? quint32(group.cycletime_ms) : quint32(group.priority), stored);
        } else if (column == 1) {
            QVERIFY(e.db.getSPNs(0, 61444, Tx).contains(stored));
        } else {
            QCOMPARE(quint32(e.spn(Tx, 61444, 2).bitposition), stored);
        }
    }

    void dataPageGroupsHaveFields()
    {
        // 0x1F001 has bit 16, the data page bit, set, and the page then speaks of fields in place
        // of SPNs. Going back to 61444 checks that the labels are set in both directions and do
        // not stick.
        Editor e;
        e.select(Tx, 0x1F001);
        QCOMPARE(e.ui->lblSPNTableTitle->text(), QStringLiteral("Field Implementations"));
        QCOMPARE(e.spns()->horizontalHeaderItem(1)->text(), QStringLiteral("Field #"));
        QCOMPARE(e.ui->tableWidget->item(5, 0)->text(), QStringLiteral("1"));
        e.select(Tx, 61444);
        QCOMPARE(e.ui->lblSPNTableTitle->text(), QStringLiteral("SPN Implementations"));
        QCOMPARE(e.spns()->horizontalHeaderItem(1)->text(), QStringLiteral("SPN"));
    }

    // ---- SPN table ------------------------------------------------------------------

    void dataTypeChanges()
    {
        // Takes one row from a fixed-size type to a string type and on to another fixed-size type,
        // checking the size cell and the managed box after each change.
        Editor e;
        e.select(Tx, 61444);
        QComboBox* box = e.typeBox(0);
        QCOMPARE(box->count(), 25);
        // Type 121 has no size of its own, so its size cell becomes editable. Such an SPN cannot
        // be a managed variable, which is why the box is both cleared and disabled.
        box->setCurrentIndex(box->findData(121));
        QVERIFY(e.spns()->item(0, 5)->flags() & Qt::ItemIsEditable);
        QVERIFY(!e.managedBox(0)->isEnabled());
        QVERIFY(!e.managedBox(0)->isChecked());
        e.spns()->item(0, 5)->setText("24");
        // Going to a type of fixed size has to drop the 24 typed for the string. If it stayed, it
        // would be stored as a bit size next to a type that does not use one; the last comparison
        // expects 0.
        box->setCurrentIndex(box->findData(6));
        QVERIFY(e.cell(0, 5).isEmpty());
        QVERIFY(!(e.spns()->item(0, 5)->flags() & Qt::ItemIsEditable));
        QVERIFY(e.managedBox(0)->isEnabled());
        e.select(Tx, 61445);
        QCOMPARE(e.spn(Tx, 61444, 1).datatype, quint16(6));
        QCOMPARE(e.spn(Tx, 61444, 1).bitsize, quint16(0));
    }

    void storedTypesAreKept_data()
    {
        // Type 9 is shown as 121 and is also stored as 121 once the row is written. Types 106 and
        // 129 are not among the offered ones, yet have to be shown and written back unchanged;
        // otherwise touching the name would alter the type.
        QTest::addColumn<quint16>("stored");
        QTest::addColumn<quint16>("shown");
        QTest::newRow("VISIBLE_STRING shows as 121") << quint16(9) << quint16(121);
        QTest::newRow("9-bit field not offered") << quint16(106) << quint16(106);
        QTest::newRow("UNSIGNED29 not offered") << quint16(129) << quint16(129);
    }
    void storedTypesAreKept()
    {
        QFETCH(quint16, stored);
        QFETCH(quint16, shown);
        Editor e([&](ObjectDataBase& db) { addGroup(db, 61445, Tx, "Engine load", {{10, stored, 0, "load"}}); });
        e.select(Tx, 61445);
        QCOMPARE(e.typeBox(0)->currentData().toInt(), int(shown));
        QVERIFY(!e.typeBox(0)->currentText().isEmpty());
        // The name is changed so that the row is written at all, since unchanged rows are not.
        // Only then does the comparison of the type say something about storing.
        e.spns()->item(0, 6)->setText("Touched");
        e.select(Tx, 61444);
        QCOMPARE(e.spn(Tx, 61445, 10).datatype, shown);
        QCOMPARE(e.spn(Tx, 61445, 10).name, QStringLiteral("Touched"));
    }

    void addSpnRowsNeverCollapse()
    {
        // Starts from a group without SPNs. The first row gets number 0, position 0 and type 5.
        // The second must not reuse number 0, or both would be stored as one SPN; it gets number 1
        // and position 0 + 8 = 8.
        Editor e([](ObjectDataBase& db) { addGroup(db, 61446, Tx, "Empty group", {}); });
        e.select(Tx, 61446);
        QVERIFY(e.menuAction(e.form->spnMenuActions(), "Add SPN"));
        e.form->addSPNSlot();
        QCOMPARE(e.cell(0, 0), QStringLiteral("0"));
        QCOMPARE(e.typeBox(0)->currentData().toInt(), 5);
        QCOMPARE(e.stored(Tx, 61446), (QList<quint32>{0}));
        // Makes the first row current and builds the menu before adding, the way a user reaches
        // the action on a row.
        e.spns()->setCurrentCell(0, 6);
        e.form->spnMenuActions();
        e.form->addSPNSlot();
        QCOMPARE(e.stored(Tx, 61446), (QList<quint32>{0, 1}));
        QCOMPARE(e.cell(1, 0), QStringLiteral("8"));
        QCOMPARE(e.group(Tx, 61446).mappingcount, quint16(2));
    }

    void addSpnBelowARowContinuesItsPosition()
    {
        // The present SPN starts at bit 8 and its type 6 takes 16 bits, so the new row begins at 8
        // + 16 = 24. It gets number 0, the lowest one free, and is still listed after 5, because
        // the list follows the rows and not the numbers.
        Editor e([](ObjectDataBase& db) { addGroup(db, 61446, Tx, "Words", {{5, 6, 8, "word"}}); });
        e.select(Tx, 61446);
        e.spns()->setCurrentCell(0, 6);
        e.form->spnMenuActions();
        e.form->addSPNSlot();
        QCOMPARE(e.spns()->rowCount(), 2);
        QCOMPARE(e.cell(1, 0), QStringLiteral("24"));
        QCOMPARE(e.stored(Tx, 61446), (QList<quint32>{5, 0}));
    }

    void removeAndMoveRows()
    {
        Editor e;
        e.select(Tx, 61444);
        // Move down on the last row and up on the first do nothing.
        e.spns()->selectRow(2);
        // The two moves at the edges are checked together after the second one: either of them
        // acting would change the order of the numbers.
        e.form->moveSpnDown();
        e.spns()->selectRow(0);
        e.form->moveSpnUp();
        QCOMPARE(e.stored(Tx, 61444), (QList<quint32>{1, 2, 3}));

        // Row 0 is still selected from the step before, so SPN 1 changes places with SPN 2. The
        // database is read without selecting another group, as a move is stored at once. The type
        // boxes are cell widgets and not items, so they are checked separately for having moved
        // along.
        e.form->moveSpnDown();
        QCOMPARE(e.stored(Tx, 61444), (QList<quint32>{2, 1, 3}));
        QCOMPARE(e.typeBox(0)->currentData().toInt(), 102);
        QCOMPARE(e.typeBox(1)->currentData().toInt(), 5);
        // The selection follows the moved row to row 1, so that a repeated move would carry on
        // with the same SPN.
        QCOMPARE(e.spns()->selectedItems().first()->row(), 1);
        // Positions travel with their rows.
        QCOMPARE(e.cell(0, 0), QStringLiteral("8"));

        // Row 1 holds SPN 1 after the move, so removing it leaves 2 and 3. The tree has to lose
        // the child item as well.
        e.spns()->setCurrentCell(1, 6);
        const QList<QAction*> menu = e.form->spnMenuActions();
        QVERIFY(e.menuAction(menu, "Move up") && e.menuAction(menu, "Move down"));
        e.menuAction(menu, "Remove SPN")->trigger();
        QCOMPARE(e.stored(Tx, 61444), (QList<quint32>{2, 3}));
        QCOMPARE(e.childTexts(e.form->pgnItem(Tx, 61444)), (QStringList{"2 - Parameter 2", "3 - Parameter 3"}));
    }

    void realignPositions_data()
    {
        // The SPNs are 8, 4 and 4 bits long and start at 0, 20 and 30. Packed without gaps they
        // start at 0, 0 + 8 = 8 and 8 + 4 = 12. The answer No leaves the positions as they are.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("positions");
        QTest::newRow("No") << int(QMessageBox::No) << QStringList{"0", "20", "30"};
        QTest::newRow("Yes") << int(QMessageBox::Yes) << QStringList{"0", "8", "12"};
    }
    void realignPositions()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, positions);
        Editor e([](ObjectDataBase& db) {
            addGroup(db, 61444, Tx, "Gaps", {{1, 5, 0, "a"}, {2, 102, 20, "b"}, {3, 102, 30, "c"}});
        });
        DialogAnswerer answers;
        // The answer is queued before the click because the question is asked while the click is
        // being handled.
        answers.answers << QMessageBox::StandardButton(answer);
        e.select(Tx, 61444);
        e.ui->btnGapWeg->click();
        QCOMPARE(answers.texts, QStringList{"Do you want reallign positions of the SPNs?"});
        QStringList shown;
        for (int row = 0; row < e.spns()->rowCount(); ++row)
            shown << e.cell(row, 0);
        QCOMPARE(shown, positions);
        // The last SPN is also read from the database without changing the selection, so the new
        // positions have to be stored as part of the action.
        QCOMPARE(QString::number(e.spn(Tx, 61444, 3).bitposition), positions.last());
    }

    void editablePositions()
    {
        Editor e;
        e.select(Tx, 61444);
        QVERIFY(!(e.spns()->item(0, 0)->flags() & Qt::ItemIsEditable));
        // The flags are checked on rows that are already loaded: the box has to change them in
        // place and not just for the next group shown.
        e.ui->cbEditablePositions->setChecked(true);
        QVERIFY(e.spns()->item(2, 0)->flags() & Qt::ItemIsEditable);
    }

    void variableNamesAreCheckedWhereEntered_data()
    {
        // The fixture's variable name for this SPN is speed, so that is what remains after a
        // refused entry. Member access and an index are allowed, an expression is not, and an
        // empty text is accepted and clears the name.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("identifier") << "engine_speed" << "engine_speed";
        QTest::newRow("member and index") << "values[2].raw" << "values[2].raw";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("leading digit") << "2fast" << "speed";
        QTest::newRow("expression") << "a + b" << "speed";
    }
    void variableNamesAreCheckedWhereEntered()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        Editor e;
        e.select(Tx, 61444);
        DialogAnswerer answers;
        // The delegate of column 4 is driven by hand: it creates the editor, gets the text and
        // writes it to the model. This runs the check at the point of entry, which setting the
        // item text would bypass.
        QAbstractItemDelegate* delegate = e.spns()->itemDelegateForColumn(4);
        QVERIFY(qobject_cast<VariableNameDelegate*>(delegate));
        const QModelIndex index = e.spns()->model()->index(0, 4);
        QStyleOptionViewItem option;
        // The view did not open this editor and will not close it, so the test owns it. It is
        // declared after the form's owner and is therefore destroyed before the viewport it has as
        // parent.
        std::unique_ptr<QWidget> editor(delegate->createEditor(e.spns()->viewport(), option, index));
        auto* line = qobject_cast<QLineEdit*>(editor.get());
        QVERIFY(line);
        line->setText(typed);
        delegate->setModelData(line, e.spns()->model(), index);
        QCOMPARE(e.cell(0, 4), kept);
        // The cell is compared at once, but the message may come later through the event loop, so
        // this comparison retries while events are processed. A refusal gives one message, an
        // accepted name none.
        QTRY_COMPARE(answers.titles.size(), kept == typed ? 0 : 1);
        e.select(Tx, 61445);
        QCOMPARE(e.spn(Tx, 61444, 1).varname, kept);
    }

    // ---- tree ------------------------------------------------------------------------

    void stackBranchFollowsSettings_data()
    {
        // Address claiming and acknowledgement are listed without any setting. The second case
        // shows that one of the two transport protocols is enough for both TP groups, and that the
        // text 0 counts as off. The third writes the setting as 0x1, which has to be read as on.
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("nothing set") << QStringList{}
                                     << QStringList{"AC Address Claiming", "ACKM Acknowledgement"};
        QTest::newRow("CMDT without BAM")
            << QStringList{"bamsupport=0", "cmdtsupport=1"}
            << QStringList{"AC Address Claiming", "ACKM Acknowledgement", "TP.CM BAM/CMDT Connection Management",
                           "TP.DT BAM/CDMT Data"};
        QTest::newRow("BAM, request, CiA 510, safety in C notation")
            << QStringList{"bamsupport=0x1", "requestsupport=1", "cia510serversupport=1", "safetysupport=1"}
            << QStringList{"AC Address Claiming", "ACKM Acknowledgement", "Commanded Address", "RQST Request PGN",
                           "CAM21 CiA 510 Request PGN", "CAM11 CiA 510 Response PGN",
                           "TP.CM BAM/CMDT Connection Management", "TP.DT BAM/CDMT Data",
                           "SHM Safety Header Message 1 (deprecated)", "SHM Safety Header Message 2"};
    }
    void stackBranchFollowsSettings()
    {
        QFETCH(QStringList, settings);
        QFETCH(QStringList, names);
        // Settings are written as key=value. The first section is the key and the remainder the
        // value.
        Editor e([&](ObjectDataBase& db) {
            for (const QString& setting : settings)
                db.setJ1939Setting(setting.section('=', 0, 0), setting.section('=', 1));
        });
        QStringList shown;
        // Cuts off the leading number of the group, so that the names can be compared as a list;
        // the full text is checked once below.
        for (const QString& text : e.childTexts(e.form->stackRoot()))
            shown << text.section(" - ", 1);
        QCOMPARE(shown, names);
        QCOMPARE(e.childTexts(e.form->stackRoot()).first(), QStringLiteral("PGN 60928 (0xee00) - AC Address Claiming"));
        // CAM11 and CAM21 are the stack extension's while it is on.
        QCOMPARE(e.form->stackPgns().contains(0x0600), settings.contains("cia510serversupport=1"));
    }

    void branchesListTheLinesGroups()
    {
        // The groups are listed in ascending order and with at least the full hexadecimal number.
        // 59904 appears in the transmit branch because it is stored in the project, even though
        // the stack handles it.
        Editor e;
        QCOMPARE(e.ui->treeWidget->topLevelItemCount(), 3);
        QCOMPARE(e.form->transmitRoot()->text(0), QStringLiteral("Transmit PGNs"));
        QCOMPARE(e.childTexts(e.form->transmitRoot()),
                 (QStringList{"PGN 59904 (0xea00) - Stored request", "PGN 61444 (0xf004) - Engine speed",
                              "PGN 61445 (0xf005) - Engine load", "PGN 126977 (0x1f001) - Data page group"}));
        QCOMPARE(e.childTexts(e.form->receiveRoot()),
                 (QStringList{"PGN 61219 (0xef23) - Destination group", "PGN 65265 (0xfef1) - Vehicle speed"}));
        QCOMPARE(e.childTexts(e.form->pgnItem(Tx, 61444)),
                 (QStringList{"1 - Parameter 1", "2 - Parameter 2", "3 - Parameter 3"}));
        // Groups with the data page bit set are expected in a text colour of their own.
        QCOMPARE(e.form->pgnItem(Tx, 0x1F001)->foreground(0).color(), QColor(25, 25, 250));
    }

    void diagnosticMessages_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("handled");
        QTest::newRow("extension on") << "1" << true;
        QTest::newRow("extension off") << "0" << false;
    }
    void diagnosticMessages()
    {
        // One flag turns the whole extension on or off while the flags of single messages stay
        // set, so the second case shows that those alone have no effect. With the extension on,
        // three messages are enabled but just DM1 is listed.
        QFETCH(QString, device);
        QFETCH(bool, handled);
        // The project also stores a receive group with the number of DM1. It can be edited while
        // the extension is off and is locked while it is on.
        Editor e([&](ObjectDataBase& db) {
            db.setJ1939Setting("diagsupport", device);
            db.setJ1939Setting("diagsupport_dm1", "1");
            db.setJ1939Setting("diagsupport_dm9", "1");
            db.setJ1939Setting("diagsupport_dm35", "1");
            addGroup(db, 65226, Rx, "Stored DM1", {{1213, 100, 0, "lamp"}});
        });
        QCOMPARE(e.form->diagnosticRoot() != nullptr, handled);
        QCOMPARE(e.form->stackPgns().contains(65226), handled);
        // DMs without a group number never stand for group 0.
        QVERIFY(!e.form->stackPgns().contains(0));
        if (handled) {
            QCOMPARE(e.childTexts(e.form->diagnosticRoot()),
                     QStringList{"PGN 65226 (0xfeca) - Diagnostic Message 1 DM1"});
            QCOMPARE(e.ui->treeWidget->topLevelItem(3), e.form->diagnosticRoot());
        }
        e.select(Rx, 65226);
        QCOMPARE(e.ui->edtPgnName->isEnabled(), !handled);

        DialogAnswerer answers;
        // Asks for the transmit direction, which the project does not have yet. A refusal can then
        // come only from the stack handling the number, not from an existing group.
        answers.dialogs = addNumber(65226, true);
        e.form->addPGNSlot();
        QCOMPARE(e.db.existsPGN(0, 65226, Tx), !handled);
        QCOMPARE(answers.texts.size(), handled ? 1 : 0);

        if (handled) {
            // Switches the message off while the form is open. After settling, the branch has no
            // entries and the number is free for the project again.
            e.db.setJ1939Setting("diagsupport_dm1", "0");
            e.settle();
            QVERIFY(e.childTexts(e.form->diagnosticRoot()).isEmpty());
            QVERIFY(!e.form->stackPgns().contains(65226));
        }
    }

    void expansionSurvivesRebuilds()
    {
        // Adds the same number in the other direction. Expanded groups are remembered by number
        // alone, so expanding the transmit group also leaves the receive group expanded after the
        // rebuild. The two branches themselves are kept apart.
        Editor e([](ObjectDataBase& db) { addGroup(db, 61444, Rx, "Received speed", {{1, 5, 0, "rx"}}); });
        e.form->transmitRoot()->setExpanded(true);
        e.form->pgnItem(Tx, 61444)->setExpanded(true);
        e.form->saveData();
        QVERIFY(e.form->transmitRoot()->isExpanded());
        QVERIFY(!e.form->receiveRoot()->isExpanded());
        QVERIFY(e.form->pgnItem(Tx, 61444)->isExpanded());
        QVERIFY(e.form->pgnItem(Rx, 61444)->isExpanded());
        QVERIFY(!e.form->pgnItem(Tx, 61445)->isExpanded());
    }

    void spnItemsShowTheirGroup()
    {
        Editor e;
        // Clicking an SPN item shows the group above it. The rename afterwards has to reach the
        // parent item, although the current item is its child.
        e.selectItem(e.form->pgnItem(Rx, 65265)->child(1));
        QCOMPARE(e.form->shownPgn(), 65265u);
        QCOMPARE(e.form->shownDirection(), Rx);
        QCOMPARE(e.ui->edtPgnName->text(), QStringLiteral("Vehicle speed"));
        // The name field renames the group item above the SPN item.
        e.ui->edtPgnName->setText("Wheel speed");
        QCOMPARE(e.form->pgnItem(Rx, 65265)->text(0), QStringLiteral("PGN 65265 (0xfef1) - Wheel speed"));
    }

    void noticesKeepTheTreeCurrent()
    {
        Editor e;
        // A mark on an item tells whether it is still the same one.
        const int mark = Qt::UserRole + 7;
        // The mark is lost if the item is deleted and created anew. Finding it later proves that
        // the new group was inserted and the tree not rebuilt.
        e.form->pgnItem(Tx, 61445)->setData(0, mark, true);
        // Goes straight to the database, past the form, so the tree can learn of it through the
        // notice alone. 61400 belongs between 59904 and 61444, which is index 1.
        addGroup(e.db, 61400, Tx, "Inserted", {{5, 5, 0, "x"}});
        e.settle();
        // A new group goes to its place, with its SPNs; the tree is not rebuilt.
        QVERIFY(e.form->pgnItem(Tx, 61445)->data(0, mark).toBool());
        QCOMPARE(e.form->transmitRoot()->child(1)->text(0), QStringLiteral("PGN 61400 (0xefd8) - Inserted"));
        QCOMPARE(e.childTexts(e.form->pgnItem(Tx, 61400)), QStringList{"5 - Parameter 5"});

        e.select(Tx, 61444);
        // Leaves an edit pending when the group is deleted underneath it. The form has to give up
        // the shown group together with its edit, or the next store would bring the deleted group
        // back.
        e.ui->edtPgnName->setText("Pending edit");
        e.db.deletePGN(0, 61444, Tx);
        e.settle();
        QVERIFY(!e.form->pgnItem(Tx, 61444));
        QCOMPARE(e.form->shownPgn(), J1939SignalForm::NoPgn);
        // The removed group is not written back.
        e.form->saveData();
        QVERIFY(!e.db.existsPGN(0, 61444, Tx));
    }

    void filterNarrowsTheTree()
    {
        // The text is set letter by letter, as if typed, so the filter is applied to a tree it has
        // already narrowed. The lower-case veh has to find Vehicle speed, and clearing the field
        // shows the hidden items again.
        Editor e;
        for (const char* text : {"v", "ve", "veh"})
            e.ui->leFilter->setText(text);
        QVERIFY(!e.form->pgnItem(Rx, 65265)->isHidden());
        QVERIFY(e.form->pgnItem(Tx, 61444)->isHidden());
        e.ui->leFilter->clear();
        QVERIFY(!e.form->pgnItem(Tx, 61444)->isHidden());
    }

    // ---- actions ------------------------------------------------------------------------

    void addPgn_data()
    {
        // The first row is refused although 59904 is stored for transmission and asked for as
        // received: stack numbers are barred in both directions. An existing number is barred just
        // in its own direction. 0x3FFFF is the largest 18-bit number.
        QTest::addColumn<int>("pgn");
        QTest::addColumn<bool>("transmit");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("stack group") << 59904 << false << "This PGN is handled directly by the stack or a stack extension.";
        QTest::newRow("existing") << 61444 << true << "This PGN already exists in the project.";
        QTest::newRow("other direction only") << 61444 << false << "";
        QTest::newRow("new") << 0x3FFFF << true << "";
    }
    void addPgn()
    {
        QFETCH(int, pgn);
        QFETCH(bool, transmit);
        QFETCH(QString, refusal);
        Editor e;
        // The number of groups is taken before the dialog, so a refusal can be shown to have added
        // nothing.
        const qsizetype before = e.db.getPGNs(0, 0, false).size();
        DialogAnswerer answers;
        answers.dialogs = addNumber(pgn, transmit);
        e.form->addPGNSlot();
        const quint8 direction = transmit ? Tx : Rx;
        if (refusal.isEmpty()) {
            QVERIFY(answers.texts.isEmpty());
            QCOMPARE(e.group(direction, quint32(pgn)).name, QStringLiteral("unnamed PGN"));
            // The database has the group at once, the tree after the notice has been worked off.
            e.settle();
            QVERIFY(e.form->pgnItem(direction, quint32(pgn)));
        } else {
            QCOMPARE(answers.titles, QStringList{"The PGN has not been added."});
            QCOMPARE(answers.texts, QStringList{refusal});
            QCOMPARE(e.db.getPGNs(0, 0, false).size(), before);
        }
    }

    void cutThenPasteRestoresTheGroup()
    {
        // Gives the group a cycle time and a description, so that the comparison of the whole
        // record after the paste also covers values that differ from the standard content.
        Editor e([](ObjectDataBase& db) {
            ObjectDataBase::PGN group;
            db.getPGNData(0, 61444, Tx, group);
            group.cycletime_ms = 250;
            group.desc = "described";
            db.addPGN(0, 61444, group);
        });
        const ObjectDataBase::PGN before = e.group(Tx, 61444);
        QList<ObjectDataBase::SPN> spns;
        for (quint32 number : e.stored(Tx, 61444))
            spns << e.spn(Tx, 61444, number);
        // Cutting empties the page and removes the SPNs along with the group. Paste is disabled
        // beforehand, as nothing has been copied in this form yet.
        e.select(Tx, 61444);
        const QList<QAction*> menu = e.form->treeMenuActions();
        QVERIFY(!e.menuAction(menu, "Paste PGN")->isEnabled());
        e.menuAction(menu, "Cut PGN")->trigger();
        QVERIFY(!e.db.existsPGN(0, 61444, Tx));
        QVERIFY(e.stored(Tx, 61444).isEmpty());
        QCOMPARE(e.form->shownPgn(), J1939SignalForm::NoPgn);

        DialogAnswerer answers;
        answers.dialogs = pasteInto("61444", "tx");
        // The cut group is no longer in the tree, so the branch is selected before pasting. Action
        // 2 is paste; elsewhere in these tests 0 copies and 3 deletes.
        e.selectItem(e.form->transmitRoot());
        e.form->handleEditAction(2);
        QCOMPARE(answers.dialogTitles, QStringList{"Select Paste destination ..."});
        QCOMPARE(e.group(Tx, 61444), before);
        QList<ObjectDataBase::SPN> restored;
        for (quint32 number : e.stored(Tx, 61444))
            restored << e.spn(Tx, 61444, number);
        QCOMPARE(restored, spns);
        QVERIFY(e.form->pgnItem(Tx, 61444));
    }

    void pasteProposesTheFirstFreeNumber()
    {
        Editor e;
        e.select(Tx, 61444);
        // The search for a free number starts from the copied group: 61444 and 61445 are taken, so
        // 61446 is proposed. The proposal is read from the dialog before it is answered with the
        // same text.
        e.form->handleEditAction(0);
        QString proposed;
        DialogAnswerer answers;
        answers.dialogs = [&](QDialog* dialog) {
            proposed = static_cast<PgnDestinationDialog*>(dialog)->edtObject->text();
            return pasteInto(proposed, "rx")(dialog);
        };
        e.form->handleEditAction(2);
        QCOMPARE(proposed, QStringLiteral("61446"));
        // A transmit group pasted as receive group keeps its SPNs.
        QCOMPARE(e.stored(Rx, 61446), (QList<quint32>{1, 2, 3}));
        // The direction is kept in the SPN records too, so it has to change from transmit to
        // receive in them as well as in the group.
        QCOMPARE(e.spn(Rx, 61446, 2).direction, Rx);
        QCOMPARE(e.group(Rx, 61446).mappingcount, quint16(3));
    }

    void pasteRefusals_data()
    {
        // Destination 0 and 0x40000, one above the largest number, end the paste without a
        // message. A missing direction and a stack group each give one. None of the four may write
        // anything.
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled") << "0" << "tx" << "";
        QTest::newRow("above 0x3FFFF") << "0x40000" << "tx" << "";
        QTest::newRow("no direction") << "61500" << "" << "Choose whether the PGN is transmitted or received.";
        QTest::newRow("stack group") << "0xEA00" << "rx"
                                     << "This PGN is handled directly by the stack or a stack extension.";
    }
    void pasteRefusals()
    {
        QFETCH(QString, destination);
        QFETCH(QString, direction);
        QFETCH(QString, message);
        Editor e;
        e.select(Rx, 65265);
        e.form->handleEditAction(0);
        // Created after the copy, so what is counted is the paste alone.
        QSignalSpy notices(&e.db, &ObjectDataBase::updateNotify);
        DialogAnswerer answers;
        // Keeps the characters alive until the dialog is answered, because pasteInto stores just
        // the pointer. An empty direction becomes a null pointer and leaves both radio buttons as
        // they are.
        const QByteArray chosen = direction.toLatin1();
        answers.dialogs = pasteInto(destination, chosen.isEmpty() ? nullptr : chosen.constData());
        e.form->handleEditAction(2);
        QCOMPARE(notices.count(), 0);
        QCOMPARE(answers.texts, message.isEmpty() ? QStringList() : QStringList{message});
    }

    void pasteOntoAnExistingGroupAsks_data()
    {
        // With Yes the SPNs 84 and 70 of the copied group replace 1, 2 and 3 completely and keep
        // their order; the two sets are not merged.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QList<quint32>>("spns");
        QTest::newRow("No") << int(QMessageBox::No) << QList<quint32>{1, 2, 3};
        QTest::newRow("Yes") << int(QMessageBox::Yes) << QList<quint32>{84, 70};
    }
    void pasteOntoAnExistingGroupAsks()
    {
        QFETCH(int, answer);
        QFETCH(QList<quint32>, spns);
        Editor e;
        // Copies the receive group first and then shows the later target with a pending priority
        // of 3. After No that edit must be in the database; after Yes the priority is 6, from the
        // copied group.
        e.select(Rx, 65265);
        e.form->handleEditAction(0);
        // Pending edits of the shown target are stored first.
        e.select(Tx, 61444);
        e.ui->tableWidget->item(2, 0)->setText("3");
        DialogAnswerer answers;
        answers.answers << QMessageBox::StandardButton(answer);
        answers.dialogs = pasteInto("61444", "tx");
        e.form->handleEditAction(2);
        QCOMPARE(answers.texts.size(), 1);
        QVERIFY(answers.texts.first().contains("61444"));
        QCOMPARE(e.stored(Tx, 61444), spns);
        QCOMPARE(e.group(Tx, 61444).name, answer == QMessageBox::Yes ? QStringLiteral("Vehicle speed")
                                                                       : QStringLiteral("Engine speed"));
        QCOMPARE(e.group(Tx, 61444).priority, quint8(answer == QMessageBox::Yes ? 6 : 3));
        // The page shows what is stored; the next store keeps it so.
        QCOMPARE(e.spns()->rowCount(), spns.size());
        // Moves away once more to make the form store the page. Had the page kept the rows of the
        // replaced group, this would write them back over the pasted ones.
        e.select(Tx, 61445);
        QCOMPARE(e.stored(Tx, 61444), spns);
    }

    void editActionsNeedAGroupOfTheProject()
    {
        Editor e;
        DialogAnswerer answers;
        // A branch has no group to delete, so action 3 leaves the project unchanged, and its menu
        // has four actions against eight for a group. An item of the stack branch has no menu at
        // all.
        e.selectItem(e.form->transmitRoot());
        e.form->handleEditAction(3);
        QVERIFY(e.db.existsPGN(0, 61444, Tx));
        QVERIFY(e.form->treeMenuActions().size() == 4);
        // A stack branch item opens no menu and deletes nothing.
        e.selectItem(e.form->stackRoot()->child(0));
        QVERIFY(e.form->treeMenuActions().isEmpty());
        e.form->handleEditAction(3);
        e.select(Tx, 61444);
        // Action number 4 is not known to the form and gives a message. It is the only one
        // expected here, so the two deletions without a group before it have to pass in silence.
        e.form->handleEditAction(4);
        QCOMPARE(answers.texts, QStringList{"This action is not supported."});
        QCOMPARE(e.form->treeMenuActions().size(), 8);
        e.form->handleEditAction(3);
        QVERIFY(!e.db.existsPGN(0, 61444, Tx));
        QVERIFY(!e.form->pgnItem(Tx, 61444));
    }

    void lineSwitchAfterTheNodeWentStoresNothing()
    {
        // Adds a second node with a group of the same number, 61444, so a mix-up between the lines
        // would show.
        Editor e([](ObjectDataBase& db) {
            db.addNode(1, ObjectDataBase::NODE_DATA_T());
            db.setGeneralSetting("line1type", "2");
            addGroup(db, 61444, Tx, "Line 1 group", {}, 1);
        });
        e.select(Tx, 61445);
        e.ui->edtPgnName->setText("Edited");
        // Changing the line stores the pending edit to the old line first, then loads the new one
        // with no group shown.
        e.form->lineHandle(1);
        QCOMPARE(e.group(Tx, 61445).name, QStringLiteral("Edited"));
        QCOMPARE(e.childTexts(e.form->transmitRoot()), QStringList{"PGN 61444 (0xf004) - Line 1 group"});
        QCOMPARE(e.form->shownPgn(), J1939SignalForm::NoPgn);

        e.select(Tx, 61444);
        e.ui->edtPgnName->setText("Lost with its line");
        e.db.deleteNode(1);
        e.form->lineHandle(0);
        QVERIFY(e.db.getPGNName(1, 61444, Tx) != QStringLiteral("Lost with its line"));
        QCOMPARE(e.form->currentLine(), quint8(0));
        QCOMPARE(e.form->transmitRoot()->childCount(), 4);
    }
};

// Supplies the main function and the application object. The test class is declared in a source
// file, so its generated meta-object code has to be included below, after the class.
QTEST_MAIN(TestJ1939SignalForm)
#include "tst_j1939signalform.moc"
