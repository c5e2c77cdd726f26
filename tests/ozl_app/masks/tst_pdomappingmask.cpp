/*
 * Checks the form for PDO mapping objects, which turns mapping entries into table rows and back.
 * Mask prepares a database, creates the form through ObjectClassFactory and loads it; the tests
 * then act on the tables by method call, action, key or mouse, and compare the rows or, after
 * saveData(), the stored sub-indices. Rows are selected before an operation, because the form
 * works on the current selection. The number of active entries runs through many tests: it follows
 * the rows in static mode, is set by the user in dynamic mode, and holds a mode code for an MPDO.
 */
#include "guitestsupport.h"
#include "maskfixture.h"
#include "masks/objectclassfactory.h"
#include "masks/pdomappingmaskform.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using Prepare = std::function<void(ObjectDataBase&)>;

// Replaces the entries of a mapping object: sub-index 0 holds `count`
// (the number of values when empty), sub-indices 1.. the values.
void setEntries(ObjectDataBase& db, quint16 index, const QStringList& values, const QString& count = QString())
{
    // The listing starts at sub-index 1, so sub-index 0 survives and just gets a new value below.
    // Old entries have to go first, or a shorter list would leave some of them behind the new
    // ones.
    for (quint8 sub : db.getSubIndices(0, index, 1))
        db.deleteSubIndex(0, index, sub);
    // The count may differ from the number of values on purpose: "2" with four values leaves two
    // entries inactive, and "255" makes the object an MPDO.
    db.setSubIndexValue(0, index, 0, count.isEmpty() ? QString::number(values.size()) : count);
    for (int i = 0; i < values.size(); ++i)
        db.addSubIndex(0, index, quint8(i + 1),
                       maskfixture::sub(QStringLiteral("Mapping entry %1").arg(i + 1), 7, QStringLiteral("const"),
                                        values[i]));
}

// Bundles the database with the mapping form and offers shortcuts to read and select table rows.
// db comes first so that it outlives the form, which holds a pointer to it.
struct Mask
{
    ObjectDataBase db;
    std::unique_ptr<PdoMappingMaskForm> form;

    // prepare has to run before loadData(), since the form fills its tables from the database
    // there. The index must belong to a mapping object, or the cast to PdoMappingMaskForm gives
    // null.
    explicit Mask(quint16 index, const Prepare& prepare = {})
    {
        maskfixture::build(db);
        if (prepare)
            prepare(db);
        form.reset(qobject_cast<PdoMappingMaskForm*>(ObjectClassFactory::createMask(index, 0, nullptr)));
        form->setLine(0);
        form->setDatabase(&db);
        form->loadData();
    }

    static QStringList rowTexts(QTableWidget* table, int row)
    {
        // A cell without an item counts as an empty text, so a row can be compared as a whole with
        // a list of strings.
        QStringList texts;
        for (int column = 0; column < table->columnCount(); ++column)
            texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
        return texts;
    }
    QList<QStringList> mapped() const
    {
        QList<QStringList> rows;
        for (int row = 0; row < form->tblMappedObjects->rowCount(); ++row)
            rows << rowTexts(form->tblMappedObjects, row);
        return rows;
    }
    // The sub-index column of the mapped rows.
    QStringList mappedSubs() const
    {
        QStringList subs;
        for (const QStringList& row : mapped())
            subs << row.at(1);
        return subs;
    }
    // Finds an offered object by the texts of its first two columns, or returns -1 if it is not
    // offered. The index is padded to four hex digits in lower case, so 2 is searched as "0x0002";
    // the sub-index is compared as a decimal number.
    int mappableRow(quint16 index, quint8 sub) const
    {
        const QString key = QStringLiteral("0x%1").arg(index, 4, 16, QLatin1Char('0'));
        QTableWidget* table = form->tblMappableObjects;
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->item(row, 0)->text() == key && table->item(row, 1)->text() == QString::number(sub))
                return row;
        }
        return -1;
    }
    static void select(QTableWidget* table, const QList<int>& rows) { maskfixture::selectRows(table, rows); }
    // The entries must be among the offered objects, as one that is not found would put -1 into
    // the row list.
    void selectMappable(const QList<QPair<quint16, quint8>>& entries)
    {
        QList<int> rows;
        for (const auto& entry : entries)
            rows << mappableRow(entry.first, entry.second);
        select(form->tblMappableObjects, rows);
    }
    QString value(quint8 sub) { return db.getSubIndexValue(0, form->index(), sub); }
    // For sub-indices that exist: the answer of the lookup is dropped, so a missing one would not
    // be reported here.
    ObjectDataBase::SUBINDEX_DATA_T record(quint8 sub)
    {
        ObjectDataBase::SUBINDEX_DATA_T data;
        db.getSubIndexData(0, form->index(), sub, data);
        return data;
    }
};

QStringList menuTexts(QMenu* menu)
{
    QStringList texts;
    // A null menu gives an empty list. A separator shows up as an empty text, which lets a test
    // check its place too.
    if (menu) {
        for (QAction* action : menu->actions())
            texts << action->text();
    }
    return texts;
}

// An entry packs the object index into the upper 16 bits, the sub-index into the next 8 and the
// length in bits into the lowest 8: 0x60000108 is 0x6000, sub-index 1, 8 bits. The four differ in
// the sub-index alone, so the sub-index column is enough to tell the row order.
const QStringList kFourEntries = {QStringLiteral("0x60000108"), QStringLiteral("0x60000208"),
                                  QStringLiteral("0x60000308"), QStringLiteral("0x60000408")};

}  // namespace

class TestPdoMappingMask : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }

    void loadingShowsTheEntries()
    {
        Mask m(0x1A00);
        QCOMPARE(m.form->edtIndex->text(), QStringLiteral("0x1a00"));
        QCOMPARE(m.form->cbPdoType->count(), 1);
        QCOMPARE(m.form->cbPdoType->currentText(), QStringLiteral("TPDO"));
        QCOMPARE(m.form->edtPdoNum->text(), QStringLiteral("1"));
        const QList<QStringList> rows = {{"0x6000", "1", "8", "Digital inputs:Input 1"},
                                         {"0x6001", "2", "16", "Analog inputs:Analog input 2"}};
        QCOMPARE(m.mapped(), rows);
        QCOMPARE(m.form->comboBox->currentText(), QStringLiteral("static"));
        // In static mode the box mirrors the number of rows and cannot be edited.
        QCOMPARE(m.form->spActiveMapping->value(), 2);
        QVERIFY(!m.form->spActiveMapping->isEnabled());
        QVERIFY(!m.form->lblMappingCnt->isEnabled());
        // Loading again replaces what the mask shows.
        m.form->loadData();
        QCOMPARE(m.mapped(), rows);
        QCOMPARE(m.form->cbPdoType->count(), 1);
        // Two modes, not four: loading must clear the combo box before it fills it again.
        QCOMPARE(m.form->comboBox->count(), 2);
    }

    void kindAndNumber_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("number");
        // The number is the distance from the first object of its kind plus one: 0x17FF - 0x1600 +
        // 1 = 512. The SRDO objects start at 0x1381, so that index is number 1.
        QTest::newRow("RPDO 1") << 0x1600 << "RPDO" << "1";
        QTest::newRow("RPDO 512") << 0x17FF << "RPDO" << "512";
        QTest::newRow("TPDO 3") << 0x1A02 << "TPDO" << "3";
        QTest::newRow("SRDO 1") << 0x1381 << "SRDO" << "1";
    }

    void kindAndNumber()
    {
        QFETCH(int, index);
        QFETCH(QString, kind);
        QFETCH(QString, number);
        // Braces again, since Mask m(quint16(index)) would be read as a function declaration.
        Mask m{quint16(index)};
        QCOMPARE(m.form->cbPdoType->currentText(), kind);
        QCOMPARE(m.form->edtPdoNum->text(), number);
    }

    void mappedNames_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("subName");  // of 0x6000 sub-index 3; empty: as built
        QTest::addColumn<QString>("name");
        QTest::newRow("empty entry") << "0x00000000" << "" << "Empty Mapping Entry";
        // 0x00050008 refers to index 5, a data type rather than an object. It must be named as a
        // dummy even though the database has no object 5, whereas the missing 0x7000 is reported
        // as not found.
        QTest::newRow("dummy without object 5") << "0x00050008" << "" << "Dummy Mapping";
        QTest::newRow("missing object") << "0x70000008" << "" << "Object NOT found";
        QTest::newRow("denotation first") << "0x21000020" << "" << "Cycle counter";
        QTest::newRow("placeholders") << "0x60000308" << "Input $s of $I" << "Digital inputs:Input 3 of 6000";
        QTest::newRow("script") << "0x60000308" << "In {1 + 2}" << "Digital inputs:In 3";
        // The script in braces never ends by itself, so the evaluation has to be given up; the
        // name then appears as written instead of blocking the load.
        QTest::newRow("endless script shown raw") << "0x60000308" << "In {while (true) {}}"
                                                  << "Digital inputs:In {while (true) {}}";
    }

    void mappedNames()
    {
        QFETCH(QString, value);
        QFETCH(QString, subName);
        QFETCH(QString, name);
        Mask m(0x1A00, [&](ObjectDataBase& db) {
            // The lambda may capture locals by reference because the constructor calls it before
            // returning.
            setEntries(db, 0x1A00, {value});
            if (!subName.isEmpty())
                db.setSubIndexName(0, 0x6000, 3, subName);
        });
        QCOMPARE(m.mapped().size(), 1);
        QCOMPARE(m.mapped().first().at(3), name);
    }

    void maximumBits_data()
    {
        QTest::addColumn<QString>("canFd");
        QTest::addColumn<int>("bits");
        // 512 bits are the 64 data bytes of a CAN FD frame, 64 bits the 8 bytes of a classic one.
        // Just the value "1" switches to the larger limit; another value or a missing setting
        // means classic.
        QTest::newRow("CAN FD") << "1" << 512;
        QTest::newRow("classic") << "0" << 64;
        QTest::newRow("other value") << "2" << 64;
        QTest::newRow("missing") << "" << 64;
    }

    void maximumBits()
    {
        QFETCH(QString, canFd);
        QFETCH(int, bits);
        Mask m(0x1A00, [&](ObjectDataBase& db) {
            if (!canFd.isEmpty())
                db.setGeneralSetting(QStringLiteral("canfd_supported"), canFd);
        });
        QCOMPARE(int(m.form->maximumBits()), bits);
    }

    void addingChecksTheLimits_data()
    {
        using Entries = QList<QPair<quint16, quint8>>;
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("canFd");
        QTest::addColumn<Entries>("selected");
        QTest::addColumn<int>("added");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("informative");
        // 32 + 8 = 40 bits are in use, which leaves 24 of a classic PDO.
        const QStringList forty = {QStringLiteral("0x21000020"), QStringLiteral("0x60000108")};
        const QString size = QStringLiteral("Size of mapped objects exceeds limit.");
        const QString number = QStringLiteral("Number of mapped objects exceeds limit.");
        // 40 + 32 = 72 bits exceed 64, so nothing is added.
        QTest::newRow("32 bits onto 40") << 0x1A00 << forty << "" << "" << Entries{{0x2100, 0}} << 0 << size
                                         << "Only 64 bits are allowed for a PDO.";
        // The first object fits, 40 + 16 = 56, the second does not, 56 + 16 = 72. What was added
        // before the limit stays, and the warning still appears.
        QTest::newRow("two 16 bits onto 40") << 0x1A00 << forty << "" << "" << Entries{{0x6001, 1}, {0x6001, 2}} << 1
                                             << size << "Only 64 bits are allowed for a PDO.";
        QTest::newRow("CAN FD") << 0x1A00 << forty << "" << "1" << Entries{{0x2100, 0}} << 1 << "" << "";
        // 64 bits are already mapped and 32 more are accepted without a warning: the bit limit
        // does not apply to an SRDO.
        QTest::newRow("SRDO beyond the bits") << 0x1381 << QStringList{"0x21000020", "0x21000020"} << "" << ""
                                              << Entries{{0x2100, 0}} << 1 << "" << "";
        // A count of 255 selects DAM mode, where a single object is the limit, so the second one
        // is refused although 16 bits would fit.
        QTest::newRow("MPDO DAM") << 0x1A00 << QStringList{"0x60000108"} << "255" << "" << Entries{{0x6000, 2}} << 0
                                  << number << "Only 1 mapped objects is supported by an MPDO.";
        // An SRDO is used because its bits are not limited; on a classic PDO, 64 entries of 8 bits
        // would be far over the size already. This way the limit of 64 entries is what stops the
        // add.
        QTest::newRow("64 entries") << 0x1381 << QStringList(64, QStringLiteral("0x62000108")) << "" << ""
                                    << Entries{{0x6200, 2}} << 0 << number << "";
    }

    void addingChecksTheLimits()
    {
        using Entries = QList<QPair<quint16, quint8>>;
        QFETCH(int, index);
        QFETCH(QStringList, entries);
        QFETCH(QString, count);
        QFETCH(QString, canFd);
        // The alias is needed here: the comma inside QPair<quint16, quint8> would split the macro
        // argument in two.
        QFETCH(Entries, selected);
        QFETCH(int, added);
        QFETCH(QString, warning);
        QFETCH(QString, informative);
        Mask m(quint16(index), [&](ObjectDataBase& db) {
            setEntries(db, quint16(index), entries, count);
            if (!canFd.isEmpty())
                db.setGeneralSetting(QStringLiteral("canfd_supported"), canFd);
        });
        // Confirms that the load itself applies no limit: the DAM row and the full lists come in
        // as stored.
        QCOMPARE(m.form->tblMappedObjects->rowCount(), entries.size());
        m.selectMappable(selected);
        // Set up before the add, so that it is in place when the warning opens.
        DialogAnswerer answerer;
        m.form->addMappableObject();
        QCOMPARE(m.form->tblMappedObjects->rowCount(), entries.size() + added);
        if (warning.isEmpty()) {
            QVERIFY(answerer.texts.isEmpty());
            return;
        }
        QCOMPARE(answerer.texts, QStringList{warning});
        // The entry limit comes without an informative text, so the expected list then holds one
        // empty string and is not an empty list.
        QCOMPARE(answerer.informativeTexts, QStringList{informative});
        QCOMPARE(answerer.titles, QStringList{QStringLiteral("PDO Mapping")});
    }

    void theStaticCountFollowsTheRows()
    {
        Mask m(0x1A00);
        QCOMPARE(m.form->spActiveMapping->value(), 2);
        // 8 + 16 bits are mapped already; three more objects of 8 bits make 48, so the size limit
        // does not interfere.
        m.selectMappable({{0x6000, 2}, {0x6000, 3}, {0x6000, 4}});
        m.form->addMappableObject();
        QCOMPARE(m.form->tblMappedObjects->rowCount(), 5);
        QCOMPARE(m.form->spActiveMapping->value(), 5);
        Mask::select(m.form->tblMappedObjects, {3, 4});
        m.form->deleteMappedObject();
        // The rows were 0x6000:1, 0x6001:2 and 0x6000:2 to 4. Dropping rows 3 and 4 leaves two
        // different objects with sub-index 2.
        QCOMPARE(m.mappedSubs(), (QStringList{"1", "2", "2"}));
        QCOMPARE(m.form->spActiveMapping->value(), 3);
        // Nothing selected: nothing removed.
        m.form->tblMappedObjects->clearSelection();
        m.form->deleteMappedObject();
        QCOMPARE(m.form->tblMappedObjects->rowCount(), 3);
    }

    void doubleClicksAddAndRemove()
    {
        Mask m(0x1A00);
        m.form->show();
        // The window must be on screen before clicks are sent, since their positions come from the
        // layout of the table.
        QVERIFY(QTest::qWaitForWindowExposed(m.form.get()));
        QTableWidget* mappable = m.form->tblMappableObjects;
        const int row = m.mappableRow(0x6000, 5);
        // A double click: the first click selects the row.
        const auto doubleClick = [](QTableWidget* table, int at) {
            // visualItemRect() gives viewport coordinates, which is why the clicks go to the
            // viewport and not to the table.
            const QPoint centre = table->visualItemRect(table->item(at, 0)).center();
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centre);
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, centre);
        };
        doubleClick(mappable, row);
        QCOMPARE(m.mappedSubs(), (QStringList{"1", "2", "5"}));
        QTableWidget* mapped = m.form->tblMappedObjects;
        doubleClick(mapped, 0);
        QCOMPARE(m.mappedSubs(), (QStringList{"2", "5"}));
        // Row 1 now holds sub-index 5, as the double click removed the first row and the others
        // moved up. The Delete key must remove the selected row just as the double click did.
        Mask::select(mapped, {1});
        QTest::keyClick(mapped, Qt::Key_Delete);
        QCOMPARE(m.mappedSubs(), QStringList{"2"});
    }

    void reversing_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("all four") << QList<int>{0, 1, 2, 3} << QStringList{"4", "3", "2", "1"};
        QTest::newRow("two rows") << QList<int>{1, 2} << QStringList{"1", "3", "2", "4"};
        // The selected rows trade places among themselves: 1 and 3 change over, while the
        // unselected 2 keeps its position.
        QTest::newRow("with a row between") << QList<int>{0, 2} << QStringList{"3", "2", "1", "4"};
        QTest::newRow("nothing") << QList<int>{} << QStringList{"1", "2", "3", "4"};
    }

    void reversing()
    {
        QFETCH(QList<int>, selected);
        QFETCH(QStringList, order);
        Mask m(0x1A00, [](ObjectDataBase& db) { setEntries(db, 0x1A00, kFourEntries); });
        Mask::select(m.form->tblMappedObjects, selected);
        m.form->reverseMappedObjects();
        QCOMPARE(m.mappedSubs(), order);
    }

    void shufflingSwapsRowsAtTheSameDistanceFromTheEnds()
    {
        Mask m(0x1A00, [](ObjectDataBase& db) {
            // An odd number of rows, so that one stays in the middle without a partner.
            setEntries(db, 0x1A00, kFourEntries + QStringList{QStringLiteral("0x60000508")});
        });
        // A shuffle is random, so it is repeated and just what holds for every outcome is checked.
        // The order carries over from round to round, and the selection is made anew each time.
        for (int round = 0; round < 20; ++round) {
            Mask::select(m.form->tblMappedObjects, {0, 1, 2, 3, 4});
            m.form->shuffleMappedObjects();
            const QStringList subs = m.mappedSubs();
            QCOMPARE(subs.at(2), QStringLiteral("3"));
            // Rows 0 and 4 form one pair, rows 1 and 3 the other. Either pair may be swapped or
            // not, so the two values are compared as a set.
            QCOMPARE(QSet<QString>({subs.at(0), subs.at(4)}), QSet<QString>({"1", "5"}));
            QCOMPARE(QSet<QString>({subs.at(1), subs.at(3)}), QSet<QString>({"2", "4"}));
        }
    }

    void moving_data()
    {
        QTest::addColumn<int>("selected");  // -1: nothing
        QTest::addColumn<bool>("up");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("selectedAfter");
        QTest::newRow("second up") << 1 << true << QStringList{"2", "1", "3", "4"} << 0;
        QTest::newRow("second down") << 1 << false << QStringList{"1", "3", "2", "4"} << 2;
        // At either end the move does nothing, and the selection stays on the row.
        QTest::newRow("first up") << 0 << true << QStringList{"1", "2", "3", "4"} << 0;
        QTest::newRow("last down") << 3 << false << QStringList{"1", "2", "3", "4"} << 3;
        QTest::newRow("nothing selected") << -1 << true << QStringList{"1", "2", "3", "4"} << -1;
    }

    void moving()
    {
        QFETCH(int, selected);
        QFETCH(bool, up);
        QFETCH(QStringList, order);
        QFETCH(int, selectedAfter);
        Mask m(0x1A00, [](ObjectDataBase& db) { setEntries(db, 0x1A00, kFourEntries); });
        // -1 stands for an empty selection, both here and in the result compared below.
        Mask::select(m.form->tblMappedObjects, selected < 0 ? QList<int>{} : QList<int>{selected});
        (up ? m.form->moveUpAction() : m.form->moveDownAction())->trigger();
        QCOMPARE(m.mappedSubs(), order);
        const QModelIndexList rows = m.form->tblMappedObjects->selectionModel()->selectedRows();
        // The selection follows the moved row, so that repeating the move carries the same entry
        // further.
        QCOMPARE(rows.isEmpty() ? -1 : rows.first().row(), selectedAfter);
    }

    void theMoveShortcutsWorkInTheMask()
    {
        Mask m(0x1A00, [](ObjectDataBase& db) { setEntries(db, 0x1A00, kFourEntries); });
        QCOMPARE(m.form->moveUpAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Up));
        QCOMPARE(m.form->moveDownAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Down));
        m.form->show();
        // Shortcuts are delivered to the active window, so the form must be active before keys are
        // sent.
        QApplication::setActiveWindow(m.form.get());
        QVERIFY(QTest::qWaitForWindowActive(m.form.get()));
        m.form->tblMappedObjects->setFocus();
        Mask::select(m.form->tblMappedObjects, {2});
        QTest::keyClick(m.form->tblMappedObjects, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(m.mappedSubs(), (QStringList{"1", "3", "2", "4"}));
        // This also proves that the selection moved along: from 1, 3, 2, 4 a move down of the old
        // row 2 would give 1, 3, 4, 2 instead of the first order.
        QTest::keyClick(m.form->tblMappedObjects, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(m.mappedSubs(), (QStringList{"1", "2", "3", "4"}));
    }

    void draggedRowsMoveAsAWhole_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<int>("target");
        QTest::addColumn<QStringList>("order");
        // The target counts rows as they are before the move, and the rows go in front of it.
        // Target 3 is in front of 4; with row 0 taken out, the entry ends up at row 2.
        QTest::newRow("first behind the third") << QList<int>{0} << 3 << QStringList{"2", "3", "1", "4"};
        QTest::newRow("last two to the top") << QList<int>{2, 3} << 0 << QStringList{"3", "4", "1", "2"};
        // A target equal to the row count means behind the last row.
        QTest::newRow("below the rows") << QList<int>{1} << 4 << QStringList{"1", "3", "4", "2"};
        QTest::newRow("onto itself") << QList<int>{1} << 1 << QStringList{"1", "2", "3", "4"};
    }

    void draggedRowsMoveAsAWhole()
    {
        QFETCH(QList<int>, rows);
        QFETCH(int, target);
        QFETCH(QStringList, order);
        Mask m(0x1A00, [](ObjectDataBase& db) { setEntries(db, 0x1A00, kFourEntries); });
        // Static and independent of mouse events, so the result of a drag can be checked by
        // passing rows and target directly.
        PdoMappingMaskForm::moveRows(m.form->tblMappedObjects, rows, target);
        QCOMPARE(m.mappedSubs(), order);
        // A drag must neither copy nor lose entries, and the moved rows are selected afterwards.
        QCOMPARE(m.form->tblMappedObjects->rowCount(), 4);
        QCOMPARE(m.form->tblMappedObjects->selectionModel()->selectedRows().size(), rows.size());
    }

    void contextMenus()
    {
        Mask m(0x1A00);
        QTableWidget* mapped = m.form->tblMappedObjects;
        Mask::select(mapped, {});
        // The caller owns the returned menu, hence the unique_ptr. With no row selected there is
        // no menu at all.
        QVERIFY(!std::unique_ptr<QMenu>(m.form->createMappedContextMenu()));
        Mask::select(mapped, {0});
        // Row 0 is the first, so moving up is not offered; row 1 below is the last and lacks
        // moving down.
        QCOMPARE(menuTexts(std::unique_ptr<QMenu>(m.form->createMappedContextMenu()).get()),
                 (QStringList{"Remove mapped object (0x6000:01)", "Move down object (0x6000:01)"}));
        Mask::select(mapped, {1});
        QCOMPARE(menuTexts(std::unique_ptr<QMenu>(m.form->createMappedContextMenu()).get()),
                 (QStringList{"Remove mapped object (0x6001:02)", "Move up object (0x6001:02)"}));
        Mask::select(mapped, {0, 1});
        // The empty text is the separator. Reversing and shuffling take the place of the single
        // moves once several rows are selected.
        QCOMPARE(menuTexts(std::unique_ptr<QMenu>(m.form->createMappedContextMenu()).get()),
                 (QStringList{"Remove selected objects", "", "Reverse order of selected objects",
                              "Shuffle order of selected objects"}));

        m.selectMappable({{0x6000, 3}});
        std::unique_ptr<QMenu> menu(m.form->createMappableContextMenu());
        QCOMPARE(menuTexts(menu.get()), QStringList{"Add mappable object (0x6000:03)"});
        // Triggering the entry checks that the menu is wired to the add and does not just show the
        // right text.
        menu->actions().first()->trigger();
        QCOMPARE(m.mappedSubs(), (QStringList{"1", "2", "3"}));
        m.selectMappable({{0x6000, 4}, {0x6000, 5}});
        QCOMPARE(menuTexts(std::unique_ptr<QMenu>(m.form->createMappableContextMenu()).get()),
                 QStringList{"Add mappable objects"});
    }

    void mappableObjects_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("mapping");
        QTest::addColumn<QString>("access");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("bits");  // -1: not offered
        const int optional = PDOMapping::Optional;
        // An RPDO writes into the object, so the object must be writable from the bus and not
        // limited to transmission. The bits column is the length expected for the data type, e.g.
        // 32 for type 7.
        QTest::newRow("RPDO optional rw") << 0x1600 << optional << "rw" << 7 << 32;
        QTest::newRow("RPDO default wo") << 0x1600 << int(PDOMapping::Default) << "wo" << 22 << 24;
        QTest::newRow("RPDO receive only") << 0x1600 << int(PDOMapping::RPDO) << "rw" << 5 << 8;
        QTest::newRow("RPDO transmit only") << 0x1600 << int(PDOMapping::TPDO) << "rw" << 5 << -1;
        QTest::newRow("RPDO not mappable") << 0x1600 << int(PDOMapping::NotMappable) << "rw" << 5 << -1;
        QTest::newRow("RPDO ro") << 0x1600 << optional << "ro" << 5 << -1;
        QTest::newRow("RPDO rwr") << 0x1600 << optional << "rwr" << 5 << -1;
        QTest::newRow("RPDO const") << 0x1600 << optional << "const" << 5 << -1;
        // A TPDO reads the object, so ro and rwr are fine here, while wo and rww are not.
        QTest::newRow("TPDO ro") << 0x1A00 << optional << "ro" << 2 << 8;
        QTest::newRow("TPDO rwr bit field") << 0x1A00 << int(PDOMapping::TPDO) << "rwr" << 104 << 6;
        QTest::newRow("TPDO receive only") << 0x1A00 << int(PDOMapping::RPDO) << "rw" << 5 << -1;
        QTest::newRow("TPDO wo") << 0x1A00 << optional << "wo" << 5 << -1;
        QTest::newRow("TPDO rww") << 0x1A00 << optional << "rww" << 5 << -1;
        // An SRDO takes objects of either direction, even read-only or write-only ones, but not
        // constants.
        QTest::newRow("SRDO receive only ro") << 0x1381 << int(PDOMapping::RPDO) << "ro" << 1 << 1;
        QTest::newRow("SRDO transmit only wo") << 0x1381 << int(PDOMapping::TPDO) << "wo" << 27 << 64;
        QTest::newRow("SRDO const") << 0x1381 << optional << "const" << 5 << -1;
    }

    void mappableObjects()
    {
        QFETCH(int, index);
        QFETCH(int, mapping);
        QFETCH(QString, access);
        QFETCH(int, type);
        QFETCH(int, bits);
        Mask m(quint16(index), [&](ObjectDataBase& db) {
            // The record has one value at sub-index 1, so whether that row is offered depends on
            // the mapping kind, access and type under test.
            maskfixture::object(db, 0, 0x2200, QStringLiteral("Probe"), CANopen::Record,
                                {{0, maskfixture::count(QStringLiteral("1"))},
                                 {1, maskfixture::sub(QStringLiteral("Value"), quint16(type), access, QStringLiteral("0"),
                                                      PDOMapping::PDOMappingType(mapping))}});
        });
        const int row = m.mappableRow(0x2200, 1);
        // Covers both ways: a row must be found when bits is 0 or more, and must be missing when
        // it is -1.
        QCOMPARE(row >= 0, bits >= 0);
        if (row >= 0) {
            QCOMPARE(Mask::rowTexts(m.form->tblMappableObjects, row),
                     (QStringList{"0x2200", "1", QString::number(bits), "Probe:Value"}));
        }
    }

    void dummyEntries_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QList<int>>("dummies");
        // A dummy takes up room for received data that is not used, so just the RPDO offers them.
        // 3 is left out because its setting is "0".
        QTest::newRow("RPDO") << 0x1600 << QList<int>{2, 5};
        QTest::newRow("TPDO") << 0x1A00 << QList<int>{};
    }

    void dummyEntries()
    {
        QFETCH(int, index);
        QFETCH(QList<int>, dummies);
        Mask m(quint16(index), [](ObjectDataBase& db) {
            db.setDescriptionLine(0);
            db.setDescriptionSetting(QStringLiteral("Dummy0002"), QStringLiteral("1"));
            db.setDescriptionSetting(QStringLiteral("Dummy0003"), QStringLiteral("0"));
            db.setDescriptionSetting(QStringLiteral("Dummy0005"), QStringLiteral("1"));
            db.setDescriptionLine(7);
        });
        QList<int> shown;
        // Sub-index 0 is what dummies are listed under, and the index is the number of the data
        // type.
        for (int i = 1; i <= 7; ++i) {
            const int row = m.mappableRow(quint16(i), 0);
            if (row >= 0)
                shown << i;
        }
        QCOMPARE(shown, dummies);
        if (!dummies.isEmpty()) {
            QCOMPARE(Mask::rowTexts(m.form->tblMappableObjects, m.mappableRow(2, 0)),
                     (QStringList{"0x0002", "0", "8", "Dummy INTEGER8"}));
            QCOMPARE(Mask::rowTexts(m.form->tblMappableObjects, m.mappableRow(5, 0)),
                     (QStringList{"0x0005", "0", "8", "Dummy UNSIGNED8"}));
        }
        QCOMPARE(m.db.descriptionLine(), quint8(7));
    }

    void savingAfterRemovingTwoOfFour()
    {
        Mask m(0x1A00, [](ObjectDataBase& db) { setEntries(db, 0x1A00, kFourEntries); });
        Mask::select(m.form->tblMappedObjects, {2, 3});
        m.form->deleteMappedObject();
        QVERIFY(m.form->saveData());
        QCOMPARE(m.value(0), QStringLiteral("2"));
        // The sub-indices of the removed rows must be deleted as well, not just left out of the
        // count.
        QCOMPARE(m.db.getSubIndices(0, 0x1A00, 0), (QList<quint8>{0, 1, 2}));
        QCOMPARE(m.value(1), QStringLiteral("0x60000108"));
        QCOMPARE(m.value(2), QStringLiteral("0x60000208"));
    }

    void savingAddsNewEntriesFromTheFirst()
    {
        Mask m(0x1A00);
        m.selectMappable({{0x6000, 3}});
        m.form->addMappableObject();
        QVERIFY(m.form->saveData());
        QCOMPARE(m.value(0), QStringLiteral("3"));
        // The entry is created from nothing, so all its fields come from the form: index 0x6000,
        // sub-index 3 and 8 bits make 0x60000308, and the static mode gives it const access.
        const ObjectDataBase::SUBINDEX_DATA_T added = m.record(3);
        QCOMPARE(added.defaultvalue, QStringLiteral("0x60000308"));
        QCOMPARE(added.name, QStringLiteral("Mapping Entry 3"));
        QCOMPARE(added.datatype, quint16(7));
        QCOMPARE(added.accesstype, QStringLiteral("const"));
        QCOMPARE(added.implementation, quint8(1));
        QVERIFY(added.defaultineds);
    }

    void removedEntriesAreDeleted_data()
    {
        QTest::addColumn<bool>("withSubZero");
        QTest::newRow("with sub-index 0") << true;
        QTest::newRow("without sub-index 0") << false;
    }

    void removedEntriesAreDeleted()
    {
        QFETCH(bool, withSubZero);
        Mask m(0x1A00, [&](ObjectDataBase& db) {
            // Sparse sub-indices: 1, 2 and 5.
            db.addSubIndex(0, 0x1A00, 5,
                           maskfixture::sub(QStringLiteral("Mapping entry 5"), 7, QStringLiteral("const"),
                                            QStringLiteral("0x60000508")));
            if (!withSubZero)
                db.deleteSubIndex(0, 0x1A00, 0);
        });
        // One row per existing sub-index: gaps are skipped, and the rows load even without a
        // sub-index 0 to count them.
        QCOMPARE(m.mappedSubs(), (QStringList{"1", "2", "5"}));
        Mask::select(m.form->tblMappedObjects, {1, 2});
        m.form->deleteMappedObject();
        QVERIFY(m.form->saveData());
        // A missing sub-index 0 is not created by the save.
        QCOMPARE(m.db.getSubIndices(0, 0x1A00, 0), withSubZero ? (QList<quint8>{0, 1}) : QList<quint8>{1});
        if (withSubZero)
            QCOMPARE(m.value(0), QStringLiteral("1"));
    }

    // Deleting active entries of a dynamic mapping lowers the count by
    // them; the entries behind move up and stay inactive.
    void dynamicDeleteLowersTheCount_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("the second active entry")
            << QList<int>{1} << QStringLiteral("1") << QStringList{"0x60000108", "0x60000308", "0x60000408"};
        QTest::newRow("an inactive entry")
            << QList<int>{3} << QStringLiteral("2") << QStringList{"0x60000108", "0x60000208", "0x60000308"};
        // Row 0 is one of the two active entries and row 2 is inactive, so the count falls by one,
        // from 2 to 1.
        QTest::newRow("an active and an inactive entry")
            << QList<int>{0, 2} << QStringLiteral("1") << QStringList{"0x60000208", "0x60000408"};
        QTest::newRow("every active entry")
            << QList<int>{0, 1} << QStringLiteral("0") << QStringList{"0x60000308", "0x60000408"};
    }

    void dynamicDeleteLowersTheCount()
    {
        QFETCH(QList<int>, selected);
        QFETCH(QString, count);
        QFETCH(QStringList, values);
        Mask m(0x1A00, [](ObjectDataBase& db) { setEntries(db, 0x1A00, kFourEntries, QStringLiteral("2")); });
        // The mode is switched before the count is set, since in static mode the count follows the
        // rows, which would be 4 here.
        m.form->comboBox->setCurrentIndex(1);
        m.form->spActiveMapping->setValue(2);
        Mask::select(m.form->tblMappedObjects, selected);
        m.form->deleteMappedObject();
        QVERIFY(m.form->saveData());
        QCOMPARE(m.value(0), count);
        QStringList saved;
        for (const quint8 sub : m.db.getSubIndices(0, 0x1A00, 1))
            saved << m.value(sub);
        QCOMPARE(saved, values);
    }

    void dynamicMapping()
    {
        Mask m(0x1A00);
        // The empty entry is not on offer in static mode; switching to dynamic appends it as the
        // last row.
        QCOMPARE(m.mappableRow(0, 0), -1);
        m.form->comboBox->setCurrentIndex(1);
        QVERIFY(m.form->spActiveMapping->isEnabled());
        QVERIFY(m.form->lblMappingCnt->isEnabled());
        QCOMPARE(Mask::rowTexts(m.form->tblMappableObjects, m.form->tblMappableObjects->rowCount() - 1),
                 (QStringList{"0x0000", "0", "0", "Empty Mapping Entry"}));
        // The active count never exceeds the entries.
        m.form->spActiveMapping->setValue(10);
        QVERIFY(m.form->saveData());
        QCOMPARE(m.value(0), QStringLiteral("2"));
        // The access of the count and of both entries changes together: rw with implementation 0
        // for dynamic, const with 1 for static.
        for (quint8 sub : {0, 1, 2}) {
            QCOMPARE(m.record(sub).accesstype, QStringLiteral("rw"));
            QCOMPARE(m.record(sub).implementation, quint8(0));
        }
        // The mode has to be found again from what the save stored, as the load sets the combo box
        // anew.
        m.form->loadData();
        QCOMPARE(m.form->comboBox->currentIndex(), 1);
        m.form->spActiveMapping->setValue(1);
        QVERIFY(m.form->saveData());
        QCOMPARE(m.value(0), QStringLiteral("1"));

        m.form->comboBox->setCurrentIndex(0);
        QVERIFY(!m.form->spActiveMapping->isEnabled());
        QVERIFY(m.form->saveData());
        // Back in static mode all rows are active, so the 1 set before gives way to 2.
        QCOMPARE(m.value(0), QStringLiteral("2"));
        for (quint8 sub : {0, 1, 2}) {
            QCOMPARE(m.record(sub).accesstype, QStringLiteral("const"));
            QCOMPARE(m.record(sub).implementation, quint8(1));
        }
    }

    void mpdoModes_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("tablesEnabled");
        QTest::addColumn<bool>("dam");
        // The count is no number of entries here but a code: 255, 254 and 253 select the modes.
        // 0xFD shows that hex is read too. Just DAM lets the tables be used.
        QTest::newRow("DAM") << "255" << "DAM" << true << true;
        QTest::newRow("SAM") << "254" << "SAM" << false << false;
        QTest::newRow("CSAM") << "0xFD" << "CSAM" << false << false;
    }

    void mpdoModes()
    {
        QFETCH(QString, count);
        QFETCH(QString, mode);
        QFETCH(bool, tablesEnabled);
        QFETCH(bool, dam);
        Mask m(0x1A00, [&](ObjectDataBase& db) { db.setSubIndexValue(0, 0x1A00, 0, count); });
        QCOMPARE(m.form->comboBox->currentText(), mode);
        QCOMPARE(m.form->label_7->text(), QStringLiteral("MPDO Mode:"));
        QVERIFY(!m.form->comboBox->isEnabled());
        QCOMPARE(m.form->tblMappableObjects->isEnabled(), tablesEnabled);
        QCOMPARE(m.form->tblMappedObjects->isEnabled(), tablesEnabled);
        QCOMPARE(m.form->damMode(), dam);
        // The box shows 64 in place of the code, so the save must not take the count from it.
        QCOMPARE(m.form->spActiveMapping->value(), 64);
        QVERIFY(m.form->saveData());
        // The stored text returns unchanged, including the hex form of 0xFD.
        QCOMPARE(m.value(0), count);
        // A later load of a plain mapping shows the plain mode again.
        m.db.setSubIndexValue(0, 0x1A00, 0, QStringLiteral("2"));
        // The same form is loaded again, so the mode names, the label and the disabled tables of
        // the MPDO must all be undone.
        m.form->loadData();
        QCOMPARE(m.form->comboBox->itemText(0), QStringLiteral("static"));
        QCOMPARE(m.form->label_7->text(), QStringLiteral("Mapping:"));
        QVERIFY(m.form->tblMappedObjects->isEnabled());
        QVERIFY(!m.form->damMode());
    }

    void srdoMappingIsStatic()
    {
        Mask m(0x1381, [](ObjectDataBase& db) {
            ObjectDataBase::SUBINDEX_DATA_T count;
            db.getSubIndexData(0, 0x1381, 0, count);
            // rw is what a dynamic mapping stores for its count, so this would suggest dynamic
            // mode. For an SRDO the form stays static and locks both the mode and the count.
            count.accesstype = QStringLiteral("rw");
            db.addSubIndex(0, 0x1381, 0, count);
        });
        QCOMPARE(m.form->comboBox->currentIndex(), 0);
        QVERIFY(!m.form->comboBox->isEnabled());
        QVERIFY(!m.form->spActiveMapping->isEnabled());
    }

    void withoutDatabaseNothingHappens()
    {
        // Created directly with its kind, without the factory. Both calls have to report failure
        // when no database is set.
        PdoMappingMaskForm mask(PdoMappingMaskForm::TpdoMapping);
        QVERIFY(!mask.loadData());
        QVERIFY(!mask.saveData());
    }
};

// As the class with Q_OBJECT is defined in this source file, its moc result is included at the end
// and must keep the name of the file.
QTEST_MAIN(TestPdoMappingMask)
#include "tst_pdomappingmask.moc"
