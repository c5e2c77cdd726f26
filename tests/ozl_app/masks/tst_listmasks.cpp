/*
 * Loads masks for CANopen objects from a fixture database, works their widgets as a user would,
 * and compares the texts they write back. Each case builds its own Mask, which fills a database,
 * lets the case alter it and only then loads the form, so cases share no state and can run in any
 * order. From there a case edits cells or triggers actions, calls saveData() and reads the
 * sub-indices again. Many comparisons are on text rather than on the number, because an unedited
 * entry has to keep its stored spelling while an edited one is written anew in the mask's own
 * format.
 */
#include "guitestsupport.h"
#include "maskfixture.h"
#include "masks/heartbeatconsumermaskform.h"
#include "masks/mpdo_dispachterform.h"
#include "masks/mpdo_scannermaskform.h"
#include "masks/nmt_1f80_maskform.h"
#include "masks/nmt_1f81_maskform.h"
#include "masks/objectclassfactory.h"
#include "masks/rowlistmask.h"
#include "masks/singlevaluemask.h"
#include "masks/versioninformationmaskform.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using Prepare = std::function<void(ObjectDataBase&)>;

// Form must be the class the factory creates for the index, or a base of it such as RowListMask.
// With another type qobject_cast gives null and the setLine() call in the constructor dereferences
// it.
template <typename Form>
struct Mask
{
    // Declared before the form so that it is destroyed after it; the form is handed a pointer to
    // this member.
    ObjectDataBase db;
    std::unique_ptr<Form> form;

    explicit Mask(quint16 index, const Prepare& prepare = {})
    {
        // The order matters: the fixture comes first, then the case's changes on top of it, and
        // loadData() last, so the widgets show the altered content. Changes made through db after
        // construction reach the widgets only with another loadData().
        maskfixture::build(db);
        if (prepare)
            prepare(db);
        form.reset(qobject_cast<Form*>(ObjectClassFactory::createMask(index, 0, nullptr)));
        form->setLine(0);
        form->setDatabase(&db);
        form->loadData();
    }
    // Reads the stored text from the database, not from the widgets, so an edit becomes visible
    // here only after a successful saveData().
    QString value(quint8 sub) { return db.getSubIndexValue(0, form->index(), sub); }
    QList<quint8> subs() { return db.getSubIndices(0, form->index(), 0); }
};

// Replaces the entries of a list object (sub-index 0 keeps its record).
void setList(ObjectDataBase& db, quint16 index, const QStringList& values)
{
    // Starts at sub-index 1, which leaves sub-index 0 in place for the count written next. An
    // empty list of values therefore yields an object with sub-index 0 alone, holding "0".
    for (quint8 sub : db.getSubIndices(0, index, 1))
        db.deleteSubIndex(0, index, sub);
    db.setSubIndexValue(0, index, 0, QString::number(values.size()));
    for (int i = 0; i < values.size(); ++i)
        db.addSubIndex(0, index, quint8(i + 1),
                       maskfixture::sub(QStringLiteral("Entry %1").arg(i + 1), 7, QStringLiteral("rw"), values[i]));
}

// Gives null when the cell has no widget or when its widget is not itself a spin box; the callers
// dereference the result directly.
QSpinBox* spinAt(QTableWidget* table, int row, int column)
{
    return qobject_cast<QSpinBox*>(table->cellWidget(row, column));
}

// Searches below the cell widget because the check box sits inside a container, unlike the spin
// boxes, which are the cell widgets themselves.
QCheckBox* boxAt(QTableWidget* table, int row, int column)
{
    QWidget* cell = table->cellWidget(row, column);
    return cell ? cell->findChild<QCheckBox*>() : nullptr;
}

// Reads items only, so a cell without an item gives a null string, which compares equal to "".
QStringList cellTexts(QTableWidget* table, int row)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return texts;
}

// The cell of `table` whose cell widget is or holds `widget`; (-1, -1) when
// none does.
QPoint cellOf(QTableWidget* table, QWidget* widget)
{
    // The focus chain also runs through inner widgets such as the line edit of a spin box, so
    // ancestors count as well as the cell widget. The point is x = column, y = row.
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            QWidget* cell = table->cellWidget(row, column);
            if (cell && (cell == widget || cell->isAncestorOf(widget)))
                return QPoint(column, row);
        }
    }
    return QPoint(-1, -1);
}

bool takesTab(QWidget* widget)
{
    // Qt::StrongFocus and Qt::WheelFocus contain the TabFocus bit, so the mask test accepts them
    // too, while Qt::ClickFocus alone fails it.
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

}  // namespace

// Qt Test runs each private slot as a case and calls it once for each row of the slot with the
// same name plus "_data", where there is one.
class TestListMasks : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the first case.
    void initTestCase() { setUpGuiTestApplication(); }

    // ---- 0x1017 and 0x1006 ------------------------------------------------------

    void singleValues_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("stored");
        // What the spin box shows may differ from the stored number: 0x10001 is cut to its low 16
        // bits and shows 1, 1500000000 is held at 999999999, and 0xFFFFFFFF or a formula shows 0.
        // Without an edit the stored text must survive all of these.
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("edit");  // -1: none
        // An edited value is written in decimal, so 0x3E8 edited to 1500 becomes "1500", while the
        // unedited rows keep hexadecimal, octal or formula spelling.
        QTest::addColumn<QString>("saved");
        QTest::newRow("heartbeat, hexadecimal") << 0x1017 << "0x3E8" << 1000 << -1 << "0x3E8";
        QTest::newRow("heartbeat, edited") << 0x1017 << "0x3E8" << 1000 << 1500 << "1500";
        QTest::newRow("heartbeat, largest") << 0x1017 << "0" << 0 << 65535 << "65535";
        QTest::newRow("heartbeat, octal") << 0x1017 << "010" << 8 << -1 << "010";
        QTest::newRow("heartbeat, formula") << 0x1017 << "$NODEID+100" << 0 << -1 << "$NODEID+100";
        QTest::newRow("heartbeat, cut to 16 bits") << 0x1017 << "0x10001" << 1 << -1 << "0x10001";
        QTest::newRow("SYNC period") << 0x1006 << "0x2710" << 10000 << 20000 << "20000";
        QTest::newRow("SYNC period above 31 bits") << 0x1006 << "0xFFFFFFFF" << 0 << -1 << "0xFFFFFFFF";
        QTest::newRow("SYNC period above the range") << 0x1006 << "1500000000" << 999999999 << -1 << "1500000000";
        QTest::newRow("SYNC period above the range, edited") << 0x1006 << "1500000000" << 999999999 << 5
                                                             << "5";
    }

    void singleValues()
    {
        QFETCH(int, index);
        QFETCH(QString, stored);
        QFETCH(int, shown);
        QFETCH(int, edit);
        QFETCH(QString, saved);
        // The stored text has to be in the database before the mask loads, hence the prepare
        // function. It captures by reference, which is fine because the constructor calls it and
        // does not keep it.
        Mask<SingleValueMask> m(quint16(index),
                                [&](ObjectDataBase& db) { db.setSubIndexValue(0, quint16(index), 0, stored); });
        QCOMPARE(m.form->spValue->value(), shown);
        QCOMPARE(m.form->spValue->singleStep(), 100);
        // Calling setValue() with the -1 marker would count as an edit and defeat the rows that
        // check an untouched value.
        if (edit >= 0)
            m.form->spValue->setValue(edit);
        QVERIFY(m.form->saveData());
        QCOMPARE(m.value(0), saved);
    }

    void aRefusedSingleValueWriteIsReported()
    {
        Mask<SingleValueMask> m(0x1017);
        m.form->spValue->setValue(300);
        // Blocking comes after the load, so only the write is refused. saveData() must then return
        // false, the database must still hold 0x3E8, and the spin box must keep 300 so the user's
        // input is not lost.
        m.db.setBlocked(true);
        QVERIFY(!m.form->saveData());
        m.db.setBlocked(false);
        QCOMPARE(m.value(0), QStringLiteral("0x3E8"));
        QCOMPARE(m.form->spValue->value(), 300);
    }

    // ---- 0x1016 -------------------------------------------------------------------

    void heartbeatConsumersLoadAndSave()
    {
        Mask<HeartbeatConsumerMaskForm> m(0x1016);
        QTableWidget* table = m.form->tblConsumer;
        QCOMPARE(table->rowCount(), 2);
        // The node-ID is in bits 16-23 and the time in the low 16 bits: 0x000503E8 gives node 5
        // and 0x3E8 = 1000.
        QCOMPARE(spinAt(table, 0, 0)->value(), 5);
        QCOMPARE(spinAt(table, 0, 1)->value(), 1000);
        QCOMPARE(spinAt(table, 1, 0)->value(), 6);
        // Loading again shows each entry once.
        m.form->loadData();
        QCOMPARE(table->rowCount(), 2);
        // A save without an edit keeps the stored texts.
        QVERIFY(m.form->saveData());
        QCOMPARE(m.value(1), QStringLiteral("0x000503E8"));
        QCOMPARE(m.value(0), QStringLiteral("2"));

        spinAt(table, 0, 1)->setValue(1200);
        QVERIFY(m.form->saveData());
        // 1200 is 0x4B0, so node 5 gives 0x504b0. The lower case and the missing leading zeros
        // show that this text was built by the save, not carried over.
        QCOMPARE(m.value(1), QStringLiteral("0x504b0"));
    }

    void addingAndDeletingConsumers()
    {
        Mask<HeartbeatConsumerMaskForm> m(0x1016);
        QTableWidget* table = m.form->tblConsumer;
        // A new row goes below the current one, so row 1 has to be current for the entry to land
        // in row 2.
        table->setCurrentCell(1, 0);
        QVERIFY(m.form->addEntryAction()->isEnabled());
        m.form->addEntryAction()->trigger();
        QCOMPARE(table->rowCount(), 3);
        // The proposed node-ID is the new row's number counted from one, here 3, and not the node
        // above plus one, which would be 7.
        QCOMPARE(spinAt(table, 2, 0)->value(), 3);
        QCOMPARE(spinAt(table, 2, 1)->value(), 1000);
        QVERIFY(m.form->saveData());
        QCOMPARE(m.value(3), QStringLiteral("0x303e8"));
        QCOMPARE(m.value(0), QStringLiteral("3"));
        ObjectDataBase::SUBINDEX_DATA_T copy;
        QVERIFY(m.db.getSubIndexData(0, 0x1016, 3, copy));
        // The record for the new sub-index is copied from sub-index 1, name included, which is why
        // the name still ends in 1.
        QCOMPARE(copy.name, QStringLiteral("Consumer heartbeat time 1"));

        table->setCurrentCell(0, 0);
        // The first row cannot be deleted. The action is disabled for it, and the direct call
        // checks that deleteEntry() refuses by itself as well.
        QVERIFY(!m.form->deleteEntryAction()->isEnabled());
        m.form->deleteEntry();
        QCOMPARE(table->rowCount(), 3);
        table->setCurrentCell(2, 0);
        m.form->deleteEntryAction()->trigger();
        QCOMPARE(table->rowCount(), 2);
        QVERIFY(m.form->saveData());
        // The save has to remove sub-index 3 from the database as well as lower the count;
        // otherwise the deleted consumer would come back on the next load.
        QCOMPARE(m.subs(), (QList<quint8>{0, 1, 2}));
        QCOMPARE(m.value(0), QStringLiteral("2"));
    }

    void anEmptyConsumerList()
    {
        Mask<HeartbeatConsumerMaskForm> m(0x1016, [](ObjectDataBase& db) { setList(db, 0x1016, {}); });
        QCOMPARE(m.form->tblConsumer->rowCount(), 0);
        // With no first entry there is no record to copy, so adding is off, both through the
        // action and through a direct call.
        QVERIFY(!m.form->addEntryAction()->isEnabled());
        m.form->addEntry();
        QCOMPARE(m.form->tblConsumer->rowCount(), 0);
        QVERIFY(m.form->saveData());
        QCOMPARE(m.value(0), QStringLiteral("0"));
    }

    void gapsCloseAndSparseEntriesGo()
    {
        Mask<HeartbeatConsumerMaskForm> m(0x1016, [](ObjectDataBase& db) {
            // Leaves sub-indices 1, 3 and 200. The rows follow that order, and the save numbers
            // them without gaps: 3 moves to 2, 200 moves to 3, and the old sub-index 200 goes.
            db.deleteSubIndex(0, 0x1016, 2);
            db.addSubIndex(0, 0x1016, 3, maskfixture::sub("Consumer 3", 7, "rw", "0x000703E8"));
            db.addSubIndex(0, 0x1016, 200, maskfixture::sub("Consumer 200", 7, "rw", "0x000803E8"));
        });
        QCOMPARE(m.form->tblConsumer->rowCount(), 3);
        QVERIFY(m.form->saveData());
        QCOMPARE(m.subs(), (QList<quint8>{0, 1, 2, 3}));
        // Compared as numbers, since the case is about where the entries end up and not how they
        // are spelled.
        QCOMPARE(BaseObjectMask::parseNumber(m.value(2)), 0x000703E8u);
        QCOMPARE(BaseObjectMask::parseNumber(m.value(3)), 0x000803E8u);
    }

    void consumerRowsStopAt127()
    {
        QStringList values;
        // One consumer for each node-ID from 1 to 127, for instance 0x103e8 for node 1, which
        // fills the table to its limit.
        for (int node = 1; node <= 127; ++node)
            values << QStringLiteral("0x%1").arg((node << 16) | 1000, 0, 16);
        Mask<HeartbeatConsumerMaskForm> m(0x1016, [&](ObjectDataBase& db) { setList(db, 0x1016, values); });
        QTableWidget* table = m.form->tblConsumer;
        QCOMPARE(table->rowCount(), 127);
        // With a valid current row, the row limit is what keeps the action disabled here.
        table->setCurrentCell(126, 0);
        QVERIFY(!m.form->addEntryAction()->isEnabled());
        m.form->addEntry();
        QCOMPARE(table->rowCount(), 127);
        table->setCurrentCell(10, 0);
        // Deleting one row makes room for exactly one more, so the limit follows the present row
        // count.
        m.form->deleteEntry();
        m.form->addEntry();
        QCOMPARE(table->rowCount(), 127);
        QVERIFY(m.form->saveData());
        QCOMPARE(m.value(0), QStringLiteral("127"));
        QVERIFY(!m.db.existsSubIndex(0, 0x1016, 128));
    }

    void anUneditedConsumerKeepsWhatTheTableCannotShow()
    {
        // Node-ID 200 shows as 127; bits 24-31 are not shown.
        Mask<HeartbeatConsumerMaskForm> m(0x1016, [](ObjectDataBase& db) {
            db.setSubIndexValue(0, 0x1016, 1, QStringLiteral("0x01C803E8"));
        });
        QCOMPARE(spinAt(m.form->tblConsumer, 0, 0)->value(), 127);
        QVERIFY(m.form->saveData());
        QCOMPARE(m.value(1), QStringLiteral("0x01C803E8"));
        spinAt(m.form->tblConsumer, 0, 1)->setValue(900);
        QVERIFY(m.form->saveData());
        // An edit to the time rewrites the entry from what is shown: node 127 is 0x7f and 900 is
        // 0x384. The stored node 200 and the 0x01 in bits 24-31 are lost at this point, and not
        // before.
        QCOMPARE(m.value(1), QStringLiteral("0x7f0384"));
    }

    void theContextMenuOfACellSelectsItsRow()
    {
        QStringList values;
        for (int node = 1; node <= 5; ++node)
            values << QStringLiteral("0x%1").arg((node << 16) | 1000, 0, 16);
        Mask<HeartbeatConsumerMaskForm> m(0x1016, [&](ObjectDataBase& db) { setList(db, 0x1016, values); });
        QTableWidget* table = m.form->tblConsumer;
        // The caller owns the returned menu. The widget passed in is the one under the mouse, and
        // the mask finds the row from it, so the actions work on row 3 although nothing was
        // selected first.
        std::unique_ptr<QMenu> menu(m.form->createContextMenu(spinAt(table, 3, 1)));
        QVERIFY(menu);
        QCOMPARE(table->currentRow(), 3);
        QCOMPARE(menu->actions().size(), 2);
        QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("Add entry"));
        QCOMPARE(menu->actions().at(1)->text(), QStringLiteral("Delete entry"));
        menu->actions().at(0)->trigger();
        QCOMPARE(table->rowCount(), 6);
        // The new row 4 proposes node-ID 5, its row number plus one, even though the consumer
        // pushed down to row 5 has that node too.
        QCOMPARE(spinAt(table, 4, 0)->value(), 5);
        // A widget outside the table cells gets no menu, which the mask reports with a null
        // pointer.
        QVERIFY(!std::unique_ptr<QMenu>(m.form->createContextMenu(m.form.get())));
    }

    void theWheelLeavesConsumerValuesAlone()
    {
        Mask<HeartbeatConsumerMaskForm> m(0x1016);
        m.form->show();
        QSpinBox* time = spinAt(m.form->tblConsumer, 0, 1);
        const QPointF centre = QPointF(time->rect().center());
        // An angle delta of 120 is one notch upwards, which a plain spin box would answer by
        // stepping its value. The event is sent straight to the box, so the result does not depend
        // on the mouse position.
        QWheelEvent wheel(centre, time->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(time, &wheel);
        QCOMPARE(time->value(), 1000);
    }

    // ---- tab order of the list tables ---------------------------------------------

    void tabReachesTheCellsRowByRow_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("heartbeat consumers") << 0x1016;
        QTest::newRow("NMT slaves") << 0x1F81;
    }

    void tabReachesTheCellsRowByRow()
    {
        QFETCH(int, index);
        // RowListMask is enough here because the case uses only what the masks for both indexes
        // have in common.
        Mask<RowListMask> m{quint16(index)};
        auto* table = m.form->findChild<QTableWidget*>();
        QVERIFY(table);
        // A row inserted between loaded ones.
        table->setCurrentCell(0, 0);
        // Qt puts new widgets at the end of the focus chain, so without reordering by the mask the
        // inserted middle row would be reached last.
        m.form->addEntry();
        QCOMPARE(table->rowCount(), 3);
        QList<QPoint> expected;
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column) {
                QWidget* cell = table->cellWidget(row, column);
                if (!cell)
                    continue;
                const QList<QWidget*> inside = cell->findChildren<QWidget*>();
                // A cell counts if it or something inside it takes Tab, which covers both bare
                // spin boxes and check boxes within a container.
                if (takesTab(cell) || std::any_of(inside.cbegin(), inside.cend(), takesTab))
                    expected << QPoint(column, row);
            }
        }
        // Three rows with at least two cells each. The check keeps the comparison below from
        // passing on two empty lists.
        QVERIFY(expected.size() >= 6);
        QList<QPoint> visited;
        // Follows the chain from the table until it leaves the table or comes round to it again.
        for (QWidget* w = table->nextInFocusChain(); w != table && table->isAncestorOf(w); w = w->nextInFocusChain()) {
            const QPoint cell = cellOf(table, w);
            // Neighbours in the same cell are merged into one visit. A cell reached again after
            // another one is recorded twice and makes the comparison fail, as it should.
            if (cell.x() >= 0 && takesTab(w) && (visited.isEmpty() || visited.last() != cell))
                visited << cell;
        }
        QCOMPARE(visited, expected);
    }

    // ---- 0x1F80 -------------------------------------------------------------------

    void nmtStartup_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<int>("tick");  // -1: none
        QTest::addColumn<QString>("saved");
        QTest::newRow("unchanged") << "0x5" << QList<int>{0, 2} << -1 << "0x5";
        // 0x5 with bit 6 added is 0x45. Bit 7 in the 0x85 rows has no check box and must be
        // carried through, even when bit 1 is ticked and the result is 0x87.
        QTest::newRow("bit 6 ticked") << "0x5" << QList<int>{0, 2} << 6 << "0x45";
        QTest::newRow("unshown bits stay") << "0x85" << QList<int>{0, 2} << -1 << "0x85";
        QTest::newRow("unshown bits stay after an edit") << "0x85" << QList<int>{0, 2} << 1 << "0x87";
        // An edited value is padded to two hexadecimal digits, hence "0x01", whereas the untouched
        // "0x5" stays as it was.
        QTest::newRow("nothing set") << "0" << QList<int>{} << 0 << "0x01";
    }

    void nmtStartup()
    {
        QFETCH(QString, stored);
        QFETCH(QList<int>, ticked);
        QFETCH(int, tick);
        QFETCH(QString, saved);
        Mask<NMT_1F80_MaskForm> m(0x1F80, [&](ObjectDataBase& db) { db.setSubIndexValue(0, 0x1F80, 0, stored); });
        QList<int> shown;
        const QList<QCheckBox*> boxes = m.form->checkBoxes();
        QCOMPARE(boxes.size(), 7);
        for (int bit = 0; bit < boxes.size(); ++bit) {
            // Position in the list, object name and bit number have to agree, because the loop and
            // the tick below use the position as the bit.
            QCOMPARE(boxes[bit]->objectName(), QStringLiteral("cb%1").arg(bit));
            if (boxes[bit]->isChecked())
                shown << bit;
        }
        QCOMPARE(shown, ticked);
        if (tick >= 0)
            boxes[tick]->setChecked(true);
        QVERIFY(m.form->saveData());
        QCOMPARE(m.value(0), saved);
    }

    void nmtStartupLoadsAgainWithoutStaleBits()
    {
        Mask<NMT_1F80_MaskForm> m(0x1F80);
        QVERIFY(m.form->checkBoxes().at(0)->isChecked());
        // Moves from a value with bit 0 set to one with bit 1 only. The second load must clear
        // boxes as well as tick them, and must not create a second set of seven.
        m.db.setSubIndexValue(0, 0x1F80, 0, QStringLiteral("0x2"));
        m.form->loadData();
        QCOMPARE(m.form->checkBoxes().size(), 7);
        QVERIFY(!m.form->checkBoxes().at(0)->isChecked());
        QVERIFY(m.form->checkBoxes().at(1)->isChecked());
        QVERIFY(!m.form->checkBoxes().at(2)->isChecked());
    }

    // ---- 0x1F81 -------------------------------------------------------------------

    void slaveAssignmentLoadsAndSaves()
    {
        Mask<NMT_1F81_MaskForm> m(0x1F81);
        QTableWidget* table = m.form->tableWidget;
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->columnCount(), 9);
        QList<int> ticked;
        for (int column = 0; column < 7; ++column) {
            if (boxAt(table, 1, column)->isChecked())
                ticked << column;
        }
        // The check boxes skip bit 1: column 0 is bit 0 and column 1 is bit 2, so the low byte
        // 0x05 ticks columns 0 and 1. The next byte, 0x0A, is the 10 in column 7, and 0x64 above
        // it is the 100 in column 8.
        QCOMPARE(ticked, (QList<int>{0, 1}));
        QCOMPARE(spinAt(table, 1, 7)->value(), 10);
        QCOMPARE(spinAt(table, 1, 8)->value(), 100);
        QVERIFY(m.form->saveData());
        QCOMPARE(m.value(2), QStringLiteral("0x640A05"));
        spinAt(table, 1, 7)->setValue(11);
        boxAt(table, 1, 6)->setChecked(true);
        QVERIFY(m.form->saveData());
        // Column 6 is bit 7, so the low byte 0x05 becomes 0x85, and 11 is 0x0b in the byte above.
        QCOMPARE(m.value(2), QStringLiteral("0x640b85"));
        m.form->loadData();
        QCOMPARE(table->rowCount(), 2);
    }

    void slaveAssignmentKeepsWhatItCannotShow()
    {
        // Bit 1 is not shown; a guard time above 65000 shows as 65000.
        Mask<NMT_1F81_MaskForm> m(0x1F81, [](ObjectDataBase& db) {
            setList(db, 0x1F81, {QStringLiteral("0x3"), QStringLiteral("0xFFFF0001")});
        });
        QTableWidget* table = m.form->tableWidget;
        QVERIFY(boxAt(table, 0, 0)->isChecked());
        // Column 1 stands for bit 2, so the set bit 1 of 0x3 must not tick it.
        QVERIFY(!boxAt(table, 0, 1)->isChecked());
        QCOMPARE(spinAt(table, 1, 8)->value(), 65000);
        QVERIFY(m.form->saveData());
        QCOMPARE(m.value(1), QStringLiteral("0x3"));
        QCOMPARE(m.value(2), QStringLiteral("0xFFFF0001"));
        boxAt(table, 0, 2)->setChecked(true);
        QVERIFY(m.form->saveData());
        // Ticking column 2 adds bit 3 to bit 0, giving 0x09 padded to four digits. Bit 1 is
        // dropped, since an edited row is built from its visible cells only.
        QCOMPARE(m.value(1), QStringLiteral("0x0009"));
    }

    void addingANodeMovesTheRowsBelow()
    {
        QStringList values;
        // The values 0x0101 to 0x0501 carry the node number in the second byte, so each entry can
        // be recognised after it has moved.
        for (int node = 1; node <= 5; ++node)
            values << QStringLiteral("0x%1").arg(node * 0x100 + 1, 4, 16, QLatin1Char('0'));
        Mask<NMT_1F81_MaskForm> m(0x1F81, [&](ObjectDataBase& db) { setList(db, 0x1F81, values); });
        QTableWidget* table = m.form->tableWidget;
        table->setCurrentCell(2, 0);
        m.form->addEntryAction()->trigger();
        QCOMPARE(table->rowCount(), 6);
        // A new node starts with nothing ticked and zeros, unlike a new heartbeat consumer, which
        // starts with values filled in.
        QVERIFY(!boxAt(table, 3, 0)->isChecked());
        QCOMPARE(spinAt(table, 3, 7)->value(), 0);
        QVERIFY(m.form->saveData());
        QCOMPARE(m.value(4), QStringLiteral("0x0000"));
        // The former entries 4 and 5 now sit at 5 and 6, and the new one took sub-index 4.
        QCOMPARE(BaseObjectMask::parseNumber(m.value(5)), 0x0401u);
        QCOMPARE(BaseObjectMask::parseNumber(m.value(6)), 0x0501u);
        QCOMPARE(m.value(0), QStringLiteral("6"));
        ObjectDataBase::SUBINDEX_DATA_T copy;
        QVERIFY(m.db.getSubIndexData(0, 0x1F81, 6, copy));
        // Sub-index 6 did not exist before, so its record is a copy of the first entry's, name
        // included.
        QCOMPARE(copy.name, QStringLiteral("Entry 1"));

        table->setCurrentCell(0, 0);
        // The first row is protected here too; the call must leave all six rows.
        m.form->deleteEntry();
        QCOMPARE(table->rowCount(), 6);
        QCOMPARE(m.form->addEntryAction()->text(), QStringLiteral("Add node"));
        QCOMPARE(m.form->deleteEntryAction()->text(), QStringLiteral("Delete node"));
    }

    // ---- MPDO lists ---------------------------------------------------------------

    void scannerRowsNameTheirObject()
    {
        Mask<MPDO_ScannerMaskForm> m(0x1FA0, [](ObjectDataBase& db) { setList(db, 0x1FA0, {}); });
        QTableWidget* table = m.form->tblScannerList;
        QVERIFY(!m.form->btnRemove->isEnabled());
        QVERIFY(!m.form->btnRemoveAll->isEnabled());
        m.form->btnAdd->click();
        QCOMPARE(table->rowCount(), 1);
        QVERIFY(!(table->item(0, 3)->flags() & Qt::ItemIsEditable));
        // Changing either the index or the sub-index cell looks up the name again, so column 3
        // follows the pair and is not for typing.
        table->item(0, 0)->setText(QStringLiteral("0x2100"));
        table->item(0, 1)->setText(QStringLiteral("0"));
        QCOMPARE(table->item(0, 3)->text(), QStringLiteral("Cycle counter"));
        // Decimal input is accepted as well: 24576 is 0x6000.
        table->item(0, 0)->setText(QStringLiteral("24576"));
        table->item(0, 1)->setText(QStringLiteral("1"));
        QCOMPARE(table->item(0, 3)->text(), QStringLiteral("Input 1"));
        table->item(0, 2)->setText(QStringLiteral("2"));
        QVERIFY(m.form->saveData());
        // Column 2 fills the top byte, the index the middle 16 bits and the sub-index the low
        // byte: 2, 0x6000 and 1 give 0x02600001.
        QCOMPARE(m.value(1), QStringLiteral("0x02600001"));
        QCOMPARE(m.value(0), QStringLiteral("1"));
        // The list was empty, so there was no entry to copy and the mask supplied the name and
        // data type itself.
        QCOMPARE(m.db.getSubIndexName(0, 0x1FA0, 1), QStringLiteral("Scan 1"));
        ObjectDataBase::SUBINDEX_DATA_T entry;
        m.db.getSubIndexData(0, 0x1FA0, 1, entry);
        QCOMPARE(entry.datatype, quint16(7));

        m.form->loadData();
        // A reload shows the index in hexadecimal even though it was typed in decimal.
        QCOMPARE(cellTexts(table, 0), (QStringList{"0x6000", "0x01", "2", "Input 1"}));
    }

    void scannerCellsStayInsideTheirFields()
    {
        Mask<MPDO_ScannerMaskForm> m(0x1FA0);
        QTableWidget* table = m.form->tblScannerList;
        QCOMPARE(cellTexts(table, 0), (QStringList{"0x2000", "0x01", "2", ""}));
        table->item(0, 2)->setText(QStringLiteral("300"));
        // Values are held at the largest the field can take, not cut to its low bits, which would
        // turn 300 into 44. The cell is corrected at once, so the user sees what will be saved.
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("255"));
        table->item(0, 1)->setText(QStringLiteral("0x1FF"));
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("0xff"));
        QVERIFY(m.form->saveData());
        QCOMPARE(m.value(1), QStringLiteral("0xff2000ff"));
    }

    void dispatcherEntries()
    {
        Mask<MPDO_DispachterForm> m(0x1FD0);
        QTableWidget* table = m.form->tblDispatcher;
        QCOMPARE(cellTexts(table, 0), (QStringList{"1", "0x2000", "1", "0x6000", "1", "5"}));
        QVERIFY(m.form->saveData());
        // Each entry has 64 bits, with the columns running from the top down: 0x01, 0x2000, 0x01,
        // 0x6000, 0x01, 0x05. The leading zero is not written.
        QCOMPARE(m.value(1), QStringLiteral("0x120000160000105"));
        table->item(0, 5)->setText(QStringLiteral("6"));
        QVERIFY(m.form->saveData());
        QCOMPARE(m.value(1), QStringLiteral("0x120000160000106"));
        table->item(0, 0)->setText(QStringLiteral("0"));
        table->item(0, 1)->setText(QStringLiteral("0"));
        table->item(0, 2)->setText(QStringLiteral("0"));
        QVERIFY(m.form->saveData());
        // With the upper three fields at zero, the remaining text still has eight digits.
        QCOMPARE(m.value(1), QStringLiteral("0x60000106"));
    }

    void addingAndRemovingListRows()
    {
        Mask<MPDO_DispachterForm> m(0x1FD0, [](ObjectDataBase& db) {
            setList(db, 0x1FD0, {QStringLiteral("0x1"), QStringLiteral("0x2"), QStringLiteral("0x3")});
        });
        QTableWidget* table = m.form->tblDispatcher;
        // Without a current cell the new row goes to the end; with row 0 current, as in the next
        // step, it goes to row 1.
        table->setCurrentCell(-1, -1);
        m.form->btnAdd->click();
        QCOMPARE(table->rowCount(), 4);
        QCOMPARE(table->item(3, 5)->text(), QString());
        table->setCurrentCell(0, 0);
        m.form->btnAdd->click();
        QCOMPARE(table->item(1, 5)->text(), QString());
        // Unlike the consumer and slave tables, this one lets the first row be removed. What
        // remains is empty, 2, 3, empty.
        table->setCurrentCell(0, 0);
        m.form->btnRemove->click();
        QCOMPARE(table->rowCount(), 4);
        QCOMPARE(table->item(1, 5)->text(), QStringLiteral("2"));
        QVERIFY(m.form->saveData());
        QCOMPARE(m.subs(), (QList<quint8>{0, 1, 2, 3, 4}));
        // A row left empty is saved as zero in eight digits, while "0x2" keeps its short spelling
        // because it was not edited.
        QCOMPARE(m.value(1), QStringLiteral("0x00000000"));
        QCOMPARE(m.value(2), QStringLiteral("0x2"));
        QCOMPARE(m.value(4), QStringLiteral("0x00000000"));
        // Sub-index 4 is new and gets the mask's own name; sub-index 2 already existed and keeps
        // its name.
        QCOMPARE(m.db.getSubIndexName(0, 0x1FD0, 4), QStringLiteral("Dispatch 4"));
        QCOMPARE(m.db.getSubIndexName(0, 0x1FD0, 2), QStringLiteral("Entry 2"));

        m.form->btnRemoveAll->click();
        QCOMPARE(table->rowCount(), 0);
        QVERIFY(m.form->saveData());
        QCOMPARE(m.subs(), QList<quint8>{0});
        QCOMPARE(m.value(0), QStringLiteral("0"));
        // Without a first entry new ones are made of the list's type.
        m.form->btnAdd->click();
        table->item(0, 5)->setText(QStringLiteral("9"));
        QVERIFY(m.form->saveData());
        ObjectDataBase::SUBINDEX_DATA_T entry;
        QVERIFY(m.db.getSubIndexData(0, 0x1FD0, 1, entry));
        QCOMPARE(entry.datatype, quint16(27));
        QCOMPARE(entry.name, QStringLiteral("Dispatch 1"));
        QCOMPARE(entry.defaultvalue, QStringLiteral("0x00000009"));
    }

    void listRowsStopAt254()
    {
        QStringList values;
        for (int i = 0; i < 254; ++i)
            values << QStringLiteral("0x%1").arg(i, 8, 16, QLatin1Char('0'));
        Mask<MPDO_ScannerMaskForm> m(0x1FA0, [&](ObjectDataBase& db) { setList(db, 0x1FA0, values); });
        QCOMPARE(m.form->tblScannerList->rowCount(), 254);
        QVERIFY(!m.form->btnAdd->isEnabled());
        // A disabled button ignores clicks, so the slot is called directly to check that it
        // enforces the limit itself.
        m.form->on_btnAdd_clicked();
        QCOMPARE(m.form->tblScannerList->rowCount(), 254);
    }

    // ---- 0x1030 -------------------------------------------------------------------

    void versionInformation()
    {
        Mask<VersionInformationMaskForm> m(0x1030, [](ObjectDataBase& db) {
            db.addSubIndex(0, 0x1030, 3, maskfixture::sub("Version 3", 7, "ro", QString()));
        });
        QTableWidget* table = m.form->tblVersion;
        QCOMPARE(table->rowCount(), 3);
        // 301 is 0x12D, the top three hexadecimal digits of 0x12D10420; the remaining columns show
        // the five digits after it.
        QCOMPARE(cellTexts(table, 0), (QStringList{"301", "1", "0", "4", "2", "0"}));
        QCOMPARE(cellTexts(table, 2), (QStringList{"0", "0", "0", "0", "0", "0"}));
        m.form->loadData();
        QCOMPARE(table->rowCount(), 3);
        QVERIFY(m.form->saveData());
        QCOMPARE(m.value(1), QStringLiteral("0x12D10420"));
        QCOMPARE(m.value(2), QStringLiteral("0x19410000"));
        // A row without a value, left as it is, stays without one.
        QCOMPARE(m.value(3), QString());
        // The count stays at 2 although three rows are shown, so this mask does not write its row
        // count to sub-index 0.
        QCOMPARE(m.value(0), QStringLiteral("2"));

        table->item(2, 3)->setText(QStringLiteral("4"));
        table->item(2, 4)->setText(QStringLiteral("2"));
        QVERIFY(m.form->saveData());
        // Once edited, the row is written in full, with its untouched cells as zero: 4 and 2 land
        // in the third and second digit from the right.
        QCOMPARE(m.value(3), QStringLiteral("0x00000420"));
        // A cell too wide for its field is cut to the field's largest value.
        table->item(2, 5)->setText(QStringLiteral("16"));
        QCOMPARE(table->item(2, 5)->text(), QStringLiteral("15"));
        table->item(2, 0)->setText(QStringLiteral("5000"));
        QCOMPARE(table->item(2, 0)->text(), QStringLiteral("4095"));
        QVERIFY(m.form->saveData());
        // 4095 is 0xfff at the top and 15 is 0xf at the bottom, with the earlier 4 and 2 unchanged
        // between them.
        QCOMPARE(m.value(3), QStringLiteral("0xfff0042f"));
    }

    void versionRowsKeepTheirSubIndex()
    {
        Mask<VersionInformationMaskForm> m(0x1030);
        // Removed behind the loaded form, so the table still has a row for sub-index 1. The save
        // must neither create it again nor shift row 1 to its place: 402 is 0x192 and belongs in
        // sub-index 2.
        m.db.deleteSubIndex(0, 0x1030, 1);
        m.form->tblVersion->item(1, 0)->setText(QStringLiteral("402"));
        QVERIFY(m.form->saveData());
        QCOMPARE(m.subs(), (QList<quint8>{0, 2}));
        QCOMPARE(m.value(2), QStringLiteral("0x19210000"));
        QCOMPARE(m.form->tblVersion->verticalHeaderItem(1)->text(), QStringLiteral("2"));
    }
};

// Supplies main(), which creates the application object before any slot runs. The moc file is
// included because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestListMasks)
#include "tst_listmasks.moc"
