/*
 * Qt Test cases that drive the object dictionary editor through its real widgets and check the
 * tree, the pages and the stored data against an in-memory database. Most cases build a small
 * CANopen fixture, edit the database or type into a page, then compare what the other side holds.
 * Tree updates are triggered by handing change sets to the form, while page tests call load and
 * save directly and count database notifications to prove that nothing was written needlessly. The
 * cases share no data: databases, forms and dialogs are created inside the test that uses them, so
 * the order of tests does not matter.
 */
#include "guitestsupport.h"
#include "objectdictionary/indexdestinationdialog.h"
#include "objectdictionary/indexform.h"
#include "objectdictionary/manufacturersegmentform.h"
#include "objectdictionary/metadatainputdialog.h"
#include "objectdictionary/metadataform.h"
#include "objectdictionary/objectdictionaryform.h"
#include "odfixture.h"
#include "framework/brisaltreewidget.h"
#include "j1939/pgndestinationdialog.h"
#include "objectdictionary/subindexform.h"
#include "objectdictionary/subselectdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace {

struct Editor
{
    ObjectDataBase db;
    std::unique_ptr<ObjectDictionaryForm> form;

    Editor()
    {
        buildCanopenFixture(db);
        form = std::make_unique<ObjectDictionaryForm>();
        form->setDatabase(&db);
        form->lineHandle(0);
    }
    QStringList topLevelTexts() const
    {
        QStringList texts;
        for (int i = 0; i < form->tree()->topLevelItemCount(); ++i)
            texts << form->tree()->topLevelItem(i)->text(0);
        return texts;
    }
    // Calls the form's update routine directly and does not touch the database. The database must
    // therefore be changed first, since the form is told just what changed and where, not the new
    // content.
    void apply(ObjectDataBase::ChangeType type, quint16 index, quint8 sub = 0, quint8 line = 0)
    {
        ObjectDataBase::ChangeSet change;
        change.type = type;
        change.index = index;
        change.subIndex = sub;
        change.line = line;
        form->updateData(change);
    }
};

}  // namespace

// Qt Test runs the private slots as test functions. A slot whose name ends in _data fills the
// table for the slot with the same base name, which then runs once per row.
class TestObjectDictionaryForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }

    void treeShowsSegmentsObjectsAndSubIndices()
    {
        Editor e;
        QCOMPARE(e.topLevelTexts(), (QStringList{"Communication Segment", "Manufacturer Segment",
                                                 "Device Profile Segment", "Network Variable Segment"}));
        QTreeWidgetItem* mapping = e.form->objectItem(0x1A00);
        QVERIFY(mapping);
        QCOMPARE(mapping->text(0), QStringLiteral("0x1a00 - TPDO1 mapping parameter"));
        QCOMPARE(mapping->parent()->text(0), QStringLiteral("Communication Segment"));
        // Sub-index 0 is the first child here, so child(1) is sub-index 1. That match between
        // position and number holds only while no sub-index is missing below it.
        QCOMPARE(mapping->child(1)->text(0), QStringLiteral("1 - Mapping entry 1"));
        QCOMPARE(ObjectDictionaryForm::itemIndex(mapping->child(1)), quint16(0x1A00));
        QCOMPARE(ObjectDictionaryForm::itemSubIndex(mapping->child(1)), quint8(1));
    }

    void itemTexts_data()
    {
        QTest::addColumn<quint16>("index");
        QTest::addColumn<int>("sub");  // -1: the object's own item
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("denotation");
        QTest::addColumn<QString>("text");
        QTest::newRow("index in lower-case hex") << quint16(0x2A0F) << -1 << "Block" << "" << "0x2a0f - Block";
        QTest::newRow("object name with variables") << quint16(0x1A01) << -1 << "TPDO mapping $I" << ""
                                                    << "0x1a01 - TPDO mapping 1a01";
        // Sub-indices are shown in decimal, unlike the indices. The rows with 10, 100 and 255
        // would show up as "a", "64" and "ff" if hex were used.
        QTest::newRow("sub-index 10") << quint16(0x2001) << 10 << "Ten" << "" << "10 - Ten";
        QTest::newRow("sub-index 100") << quint16(0x2001) << 100 << "Hundred" << "" << "100 - Hundred";
        QTest::newRow("sub-index 255") << quint16(0x2001) << 255 << "Last" << "" << "255 - Last";
        QTest::newRow("denotation before the name") << quint16(0x2001) << 3 << "Raw" << "Shown" << "3 - Shown";
        QTest::newRow("sub name with variables") << quint16(0x2001) << 4 << "Channel $z of $I" << ""
                                                 << "4 - Channel 3 of 2001";
    }

    void itemTexts()
    {
        QFETCH(quint16, index);
        QFETCH(int, sub);
        QFETCH(QString, name);
        QFETCH(QString, denotation);
        QFETCH(QString, text);
        Editor e;
        // A negative sub tests the object's own item. Otherwise a record is created just to hold
        // the sub-index under test, because the name and denotation then belong to the sub-index.
        if (sub < 0) {
            odObject(e.db, index, name, CANopen::Variable);
        } else {
            odObject(e.db, index, QStringLiteral("Holder"), CANopen::Record);
            ObjectDataBase::SUBINDEX_DATA_T data = odSub(name, 5, QStringLiteral("0"));
            data.denotation = denotation;
            QVERIFY(e.db.addSubIndex(0, index, quint8(sub), data));
        }
        // The object was added after the constructor had built the tree, so the tree is built
        // again before the item is looked up.
        e.form->lineHandle(0);
        QTreeWidgetItem* item = sub < 0 ? e.form->objectItem(index) : e.form->subIndexItem(index, quint8(sub));
        QVERIFY(item);
        QCOMPARE(item->text(0), text);
        QCOMPARE(ObjectDictionaryForm::itemIndex(item), index);
        // An object's own item reports 255, the same number that a real sub-index 255 reports. The
        // sub-index alone cannot tell the two apart, which is why the kind role is checked as
        // well.
        QCOMPARE(ObjectDictionaryForm::itemSubIndex(item), quint8(sub < 0 ? 255 : sub));
        QCOMPARE(item->data(0, ObjectDictionaryForm::KindRole).toInt(),
                 int(sub < 0 ? ObjectDictionaryForm::ObjectItem : ObjectDictionaryForm::SubIndexItem));
        // The change set of the item gives it the same text.
        if (sub < 0)
            e.apply(ObjectDataBase::IndexChanged, index);
        else
            e.apply(ObjectDataBase::SubIndexChanged, index, quint8(sub));
        QCOMPARE(item->text(0), text);
    }

    void deviceClassesColourObjects()
    {
        Editor e;
        // Returns the result of addIndex so that a failed setup stops the test at once instead of
        // surfacing later as a missing tree item.
        const auto withClass = [&](quint16 index, const char* deviceClass) {
            ObjectDataBase::INDEX_DATA_T object;
            object.name = QStringLiteral("Classed");
            object.objecttype = CANopen::Variable;
            object.device_class = QLatin1String(deviceClass);
            return e.db.addIndex(0, index, object);
        };
        QVERIFY(withClass(0x1001, "bat"));
        QVERIFY(withClass(0x1002, "man"));
        QVERIFY(withClass(0x6001, "bat"));
        QVERIFY(withClass(0x6002, "man"));
        QVERIFY(withClass(0x2001, "bat"));
        e.form->lineHandle(0);
        // Suits only items that do have a foreground: without one the conversion gives a default
        // brush, whose colour is black. Uncoloured items are therefore tested with isValid() on
        // the raw role data.
        const auto colour = [&](quint16 index) {
            return e.form->objectItem(index)->data(0, Qt::ForegroundRole).value<QBrush>().color();
        };
        // The same class can give different results by segment: "man" is coloured at 0x1002 but
        // not at 0x6002, and "bat" is coloured at 0x1001 and 0x6001 but not at 0x2001.
        QCOMPARE(colour(0x1001), QColor(0, 0, 255));
        QCOMPARE(colour(0x1002), QColor(199, 21, 133));
        QCOMPARE(colour(0x6001), QColor(0, 0, 255));
        // The device profile segment leaves "man" uncoloured; the manufacturer
        // segment colours nothing.
        QVERIFY(!e.form->objectItem(0x6002)->data(0, Qt::ForegroundRole).isValid());
        QVERIFY(!e.form->objectItem(0x2001)->data(0, Qt::ForegroundRole).isValid());
        QVERIFY(!e.form->objectItem(0x2000)->data(0, Qt::ForegroundRole).isValid());
        QCOMPARE(e.form->objectItem(0x6001)->parent()->text(0), QStringLiteral("Device Profile Segment"));
    }

    void filterKeepsTheExpansion()
    {
        Editor e;
        QTreeWidgetItem* manufacturer = e.form->tree()->topLevelItem(1);
        manufacturer->setExpanded(true);
        QTreeWidgetItem* communication = e.form->tree()->topLevelItem(0);
        QVERIFY(!communication->isExpanded());
        // Typing letter by letter runs the filter four times. The state to restore is the one from
        // before the first letter; if a later pass recorded the expansion anew, the segment opened
        // by the filter would stay open after clearing.
        for (const char* text : {"s", "sy", "syn", "sync"})
            e.form->filterEdit()->setText(text);
        QTreeWidgetItem* sync = e.form->objectItem(0x1005);
        QVERIFY(!sync->isHidden());
        // The filter opens the segment that holds a match and hides the one without, although the
        // user had them the other way round. Clearing the text has to undo both.
        QVERIFY(communication->isExpanded());
        QVERIFY(e.form->objectItem(0x1000)->isHidden());
        QVERIFY(manufacturer->isHidden());
        e.form->filterEdit()->clear();
        QVERIFY(manufacturer->isExpanded());
        QVERIFY(!communication->isExpanded());
        QVERIFY(!e.form->objectItem(0x1000)->isHidden());
    }

    void changeSetsUpdateSingleItems()
    {
        Editor e;
        QTreeWidgetItem* outputs = e.form->objectItem(0x2000);
        e.db.setIndexName(0, 0x2000, "Digital outputs");
        e.apply(ObjectDataBase::IndexChanged, 0x2000);
        // Comparing pointers proves that the item was updated in place. A rebuilt tree could show
        // the same text but would lose the selection and expansion tied to the old item.
        QCOMPARE(e.form->objectItem(0x2000), outputs);
        QCOMPARE(outputs->text(0), QStringLiteral("0x2000 - Digital outputs"));
        QCOMPARE(outputs->childCount(), 3);

        // A new sub-index goes between its neighbours; one of line 1 is ignored.
        e.db.addSubIndex(0, 0x2000, 7, odSub("Output 7", 5, "0"));
        e.apply(ObjectDataBase::SubIndexChanged, 0x2000, 7);
        e.db.addSubIndex(0, 0x2000, 5, odSub("Output 5", 5, "0"));
        e.apply(ObjectDataBase::SubIndexChanged, 0x2000, 5);
        e.apply(ObjectDataBase::SubIndexChanged, 0x2000, 9, 1);
        QStringList children;
        // Keeps the part before the first blank, so "5 - Output 5" becomes "5" and the comparison
        // is about order alone.
        for (int i = 0; i < outputs->childCount(); ++i)
            children << outputs->child(i)->text(0).section(' ', 0, 0);
        QCOMPARE(children, (QStringList{"0", "1", "2", "5", "7"}));

        e.db.deleteSubIndex(0, 0x2000, 5);
        e.apply(ObjectDataBase::SubIndexRemoved, 0x2000, 5);
        QCOMPARE(outputs->childCount(), 4);
        odObject(e.db, 0x2100, "Inputs", CANopen::Variable);
        e.apply(ObjectDataBase::IndexChanged, 0x2100);
        QCOMPARE(e.form->objectItem(0x2100)->parent(), outputs->parent());
        // 0x2100 follows 0x2000 directly in the manufacturer segment, hence position 1 when
        // counting from 0.
        QCOMPARE(outputs->parent()->indexOfChild(e.form->objectItem(0x2100)), 1);
    }

    void aGatewayObjectRebuildsTheTree()
    {
        Editor e;
        // 0xB000 belongs to a segment that the fixture's tree does not have yet, so adding one
        // item is not enough and a new top-level entry is needed.
        odObject(e.db, 0xB000, "Gateway variable", CANopen::Variable);
        e.apply(ObjectDataBase::IndexChanged, 0xB000);
        // The rebuild is deferred: right after the change set there are still four segments.
        // QTRY_COMPARE then processes events until the fifth one appears, where a plain QCOMPARE
        // would fail.
        QCOMPARE(e.topLevelTexts().size(), 4);
        QTRY_COMPARE(e.topLevelTexts().size(), 5);
        QCOMPARE(e.topLevelTexts().last(), QStringLiteral("CANopen Gateway Variable Segment"));
    }

    void removingTheShownObjectShowsTheEmptyPage()
    {
        Editor e;
        // The object has to be on display before it is deleted, since the point is that its page
        // gives way and does not stay open for an object that no longer exists.
        e.form->gotoIndex(0x2000);
        QVERIFY(qobject_cast<IndexForm*>(e.form->currentPage()));
        e.db.deleteIndex(0, 0x2000);
        e.apply(ObjectDataBase::IndexRemoved, 0x2000);
        QCOMPARE(e.form->currentPage()->objectName(), QStringLiteral("EmtyTreeForm"));
        QVERIFY(!e.form->objectItem(0x2000));
    }

    void anotherObjectsChangeKeepsUnsavedEdits()
    {
        Editor e;
        e.form->gotoIndex(0x2000);
        auto* page = qobject_cast<IndexForm*>(e.form->currentPage());
        QVERIFY(page);
        // This changes the widget alone; the database still has the old description. Reloading the
        // page on the next change set would therefore lose the text.
        page->textEdit->setPlainText("typed, not saved");
        e.db.setIndexName(0, 0x1005, "SYNC");
        e.apply(ObjectDataBase::IndexChanged, 0x1005);
        QCOMPARE(page->textEdit->toPlainText(), QStringLiteral("typed, not saved"));
        // Moving on saves the edit.
        e.form->gotoIndex(0x1000);
        ObjectDataBase::INDEX_DATA_T object;
        QVERIFY(e.db.getIndexData(0, 0x2000, object));
        QCOMPARE(object.description, QStringLiteral("typed, not saved"));
    }

    void renamingASubObjectAndMovingOn()
    {
        Editor e;
        // Leaving a page saves it, so four moves without an edit must cause no notification. A
        // save that always wrote would mark the project as changed by mere browsing.
        QSignalSpy writes(&e.db, &ObjectDataBase::updateNotify);
        e.form->gotoSubIndex(0x2000, 1);
        e.form->gotoSubIndex(0x2000, 2);
        e.form->gotoIndex(0x2000);
        e.form->gotoIndex(0x1A00);
        QCOMPARE(writes.size(), 0);

        e.form->gotoSubIndex(0x2000, 1);
        auto* page = qobject_cast<SubIndexForm*>(e.form->currentPage());
        QVERIFY(page);
        page->tblAttributes->item(SubIndexForm::NameRow, 0)->setText("Relay 1");
        // Selecting the next sub-index is what saves the name typed for the previous one;
        // saveData() is not called here.
        e.form->gotoSubIndex(0x2000, 2);
        QCOMPARE(e.db.getSubIndexName(0, 0x2000, 1), QStringLiteral("Relay 1"));
        // No change set is sent by hand, so the tree learns of the new name through the form
        // itself. The database is up to date at once, but the tree is given time to process
        // events.
        QTRY_COMPARE(e.form->subIndexItem(0x2000, 1)->text(0), QStringLiteral("1 - Relay 1"));
    }

    void dataTypeChangeRewritesTheMappingLength()
    {
        Editor e;
        e.form->gotoSubIndex(0x2000, 1);
        auto* page = qobject_cast<SubIndexForm*>(e.form->currentPage());
        QVERIFY(page);
        QComboBox* types = page->attributeSelector(SubIndexForm::DataTypeRow);
        // Looks the entry up by the stored type number, because its position in the list is not
        // fixed by that number.
        types->setCurrentIndex(types->findData(6));
        QVERIFY(page->saveData());
        // A mapping entry packs index, sub-index and length in bits. 0x20000110 reads as index
        // 0x2000, sub-index 0x01 and length 0x10, which is 16 bits. Saving the new type on one
        // object thus has to rewrite the entry that refers to it in another.
        QCOMPARE(e.db.getSubIndexValue(0, 0x1A00, 1), QStringLiteral("0x20000110"));
        ObjectDataBase::SUBINDEX_DATA_T saved;
        QVERIFY(e.db.getSubIndexData(0, 0x2000, 1, saved));
        QCOMPARE(saved.datatype, quint16(6));
        QVERIFY(saved.changedbyuser);
    }

    void valuesTheSelectorsLackSurviveASave()
    {
        Editor e;
        // Sets up stored values that a fixed list of choices may not offer. Saving must not
        // replace them with whatever the selector happens to show.
        auto odd = odSub("Odd", 21, "5");
        odd.accesstype = "rwx";
        odd.writedefaulttoeds = 7;
        e.db.addSubIndex(0, 0x2000, 3, odd);
        SubIndexForm page;
        page.setSubIndex(0, 0x2000, 3, &e.db, true, false);
        page.loadData();
        QSignalSpy writes(&e.db, &ObjectDataBase::updateNotify);
        // With no edit made, the save succeeds and writes nothing, even though some stored values
        // cannot be matched to a selector entry.
        QVERIFY(page.saveData());
        QCOMPARE(writes.size(), 0);
        // A real edit forces the write, so the following checks show that the untouched attributes
        // are carried over along with the new value.
        page.tblAttributes->item(SubIndexForm::ValueRow, 0)->setText("6");
        QVERIFY(page.saveData());
        ObjectDataBase::SUBINDEX_DATA_T saved;
        QVERIFY(e.db.getSubIndexData(0, 0x2000, 3, saved));
        QCOMPARE(saved.datatype, quint16(21));
        QCOMPARE(saved.accesstype, QStringLiteral("rwx"));
        QCOMPARE(saved.writedefaulttoeds, quint8(7));
        QCOMPARE(saved.defaultvalue, QStringLiteral("6"));
    }

    // The page shows the limit check of these types as "no" and locked; the
    // stored flag is what a save keeps, looking at the page writes nothing,
    // and a type change writes what the page then shows.
    void aLimitCheckThePageLocksKeepsItsStoredValue_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("expert");
        QTest::newRow("INTEGER64") << 21 << true;
        QTest::newRow("unknown type") << 0x40 << true;
        QTest::newRow("VISIBLE_STRING") << 9 << true;
        QTest::newRow("INTEGER64, not expert") << 21 << false;
    }
    void aLimitCheckThePageLocksKeepsItsStoredValue()
    {
        QFETCH(int, type);
        QFETCH(bool, expert);
        Editor e;
        auto limited = odSub("Limited", quint16(type), "5");
        // The lower limit 3 lies above the upper limit 1, so no value could satisfy both. The
        // saves below must succeed all the same, as the check is locked on the page.
        limited.limitineds = true;
        limited.lowlimit = "0x3";
        limited.uplimit = "0x1";
        e.db.addSubIndex(0, 0x2000, 3, limited);
        SubIndexForm page;
        page.setSubIndex(0, 0x2000, 3, &e.db, expert, false);
        page.loadData();
        QCOMPARE(page.attributeSelector(SubIndexForm::LimitCheckRow)->currentText(), QStringLiteral("no"));
        QSignalSpy writes(&e.db, &ObjectDataBase::updateNotify);
        QVERIFY(page.saveData());
        QCOMPARE(writes.size(), 0);
        page.tblAttributes->item(SubIndexForm::ValueRow, 0)->setText("6");
        QVERIFY(page.saveData());
        ObjectDataBase::SUBINDEX_DATA_T saved;
        QVERIFY(e.db.getSubIndexData(0, 0x2000, 3, saved));
        QCOMPARE(saved.defaultvalue, QStringLiteral("6"));
        // The page showed "no" while the flag was set. Changing the value writes the sub-index,
        // yet the flag keeps its stored state, not the displayed one.
        QVERIFY(saved.limitineds);
        if (!expert)
            return;
        // BOOLEAN: the page offers the check again and writes its choice.
        QComboBox* types = qobject_cast<QComboBox*>(page.tblAttributes->cellWidget(SubIndexForm::DataTypeRow, 0));
        QVERIFY(types);
        types->setCurrentIndex(types->findData(1));
        // Fetched after the type change, so the test sees the selector in its new state and does
        // not rely on the page keeping the same widget.
        QComboBox* limitCheck = page.attributeSelector(SubIndexForm::LimitCheckRow);
        QVERIFY(limitCheck->isEnabled());
        // The first entry stands for no check, as the cleared flag after the save confirms. From
        // here on the user's choice counts, not the stored flag.
        limitCheck->setCurrentIndex(0);
        QVERIFY(page.saveData());
        QVERIFY(e.db.getSubIndexData(0, 0x2000, 3, saved));
        QCOMPARE(saved.datatype, quint16(1));
        QVERIFY(!saved.limitineds);
    }

    void aSubObjectTheNetworkToolManagesIsReadOnly()
    {
        Editor e;
        auto managed = odSub("Managed", 5, "1");
        // This flag outranks expert mode, which is switched on below: the page is disabled and
        // saveData() reports failure by returning false.
        managed.managedbytql = true;
        e.db.addSubIndex(0, 0x2000, 4, managed);
        SubIndexForm page;
        page.setSubIndex(0, 0x2000, 4, &e.db, true, false);
        page.loadData();
        QVERIFY(!page.isEnabled());
        QVERIFY(!page.saveData());
    }

    void hexDecimalConversion_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("converted");
        QTest::newRow("hex") << "0x1A" << "26";
        QTest::newRow("dec") << "26" << "0x1a";
        // A prefix without digits is left as it is, whereas text without the prefix is taken as
        // decimal, and "abc", which fails to parse, ends up as 0x0.
        QTest::newRow("bare prefix") << "0x" << "0x";
        QTest::newRow("no number") << "abc" << "0x0";
        // 2^63 is one more than a signed 64-bit integer can hold, and the next row uses the
        // largest unsigned value, 2^64 - 1. Both fail if the conversion goes through a signed
        // type.
        QTest::newRow("2^63 to dec") << "0x8000000000000000" << "9223372036854775808";
        QTest::newRow("max to hex") << "18446744073709551615" << "0xffffffffffffffff";
    }
    void hexDecimalConversion()
    {
        QFETCH(QString, value);
        QFETCH(QString, converted);
        Editor e;
        SubIndexForm page;
        page.setSubIndex(0, 0x2000, 1, &e.db, true, false);
        page.loadData();
        page.tblAttributes->item(SubIndexForm::ValueRow, 0)->setText(value);
        page.convertHexDec();
        QCOMPARE(page.tblAttributes->item(SubIndexForm::ValueRow, 0)->text(), converted);
    }

    void stringSizeFollowsTheValue()
    {
        Editor e;
        e.db.addSubIndex(0, 0x2000, 3, odSub("Text", 9, "ab"));
        SubIndexForm page;
        page.setSubIndex(0, 0x2000, 3, &e.db, true, false);
        page.loadData();
        QTableWidgetItem* size = page.tblImplementation->item(SubIndexForm::SizeRow, 0);
        // Loading shows the stored size, 0, and does not compute it from "ab". The size starts to
        // follow once the value is edited.
        QCOMPARE(size->text(), QStringLiteral("0"));
        // The |x prefix marks hex bytes, so the size counts 41, 42 and 43 as three bytes and not
        // the eight characters typed.
        page.tblAttributes->item(SubIndexForm::ValueRow, 0)->setText("|x414243");
        QCOMPARE(size->text(), QStringLiteral("3"));
        page.tblAttributes->item(SubIndexForm::ValueRow, 0)->setText("hello");
        QCOMPARE(size->text(), QStringLiteral("5"));
        // A size entered by hand wins: the two characters of "hi" would give 2, but 10 stays.
        size->setText("10");
        page.tblAttributes->item(SubIndexForm::ValueRow, 0)->setText("hi");
        QCOMPARE(size->text(), QStringLiteral("10"));
    }

    void indexPageEditsAndAddsSubIndices()
    {
        Editor e;
        odObject(e.db, 0x2200, "Channels", CANopen::Array, 6);
        e.db.addSubIndex(0, 0x2200, 0, odSub("Highest sub-index supported", 5, "2"));
        e.db.addSubIndex(0, 0x2200, 1, odSub("Channel 1", 6, "0"));
        e.db.addSubIndex(0, 0x2200, 2, odSub("Channel 2", 6, "0"));
        IndexForm page;
        QVERIFY(page.setObject(0, 0x2200, &e.db, true, nullptr));
        page.loadData();
        QCOMPARE(page.tblOverview->rowCount(), 3);
        QSignalSpy writes(&e.db, &ObjectDataBase::updateNotify);
        QVERIFY(page.saveData());
        QCOMPARE(writes.size(), 0);
        // The click writes to the database directly, without saveData(). The new entry takes the
        // next number, 3, a name continued from "Channel 2" and the type 6 of its neighbours, and
        // sub-index 0 is raised from 2 to 3 to match.
        page.on_btnAddSubIndex_clicked();
        QCOMPARE(e.db.getSubIndexName(0, 0x2200, 3), QStringLiteral("Channel 3"));
        QCOMPARE(e.db.getSubIndexDataType(0, 0x2200, 3), quint16(6));
        QCOMPARE(e.db.getSubIndexValue(0, 0x2200, 0), QStringLiteral("3"));

        // A VAR renames its sub-index 0 with it; its button is off.
        IndexForm variable;
        variable.setObject(0, 0xA000, &e.db, true, nullptr);
        variable.loadData();
        QVERIFY(!variable.btnAddSubIndex->isEnabled());
        // Editing the name cell writes at once too, so both names can be checked without a save.
        variable.tblAttributes_2->item(0, 0)->setText("Speed");
        QCOMPARE(e.db.getIndexName(0, 0xA000), QStringLiteral("Speed"));
        QCOMPARE(e.db.getSubIndexName(0, 0xA000, 0), QStringLiteral("Speed"));
    }

    void addNewObject_data()
    {
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("expert");
        QTest::addColumn<QString>("message");
        QTest::newRow("communication segment") << "0x1018" << "Variable" << true
            << "It is not allowed to add an index in the communication segment manually. Please use 'add service' or import an object.";
        QTest::newRow("profile without expert mode") << "0x6000" << "Variable" << false
            << "The action is only supported in the expert mode.";
        QTest::newRow("existing object") << "0x2000" << "Record" << true << "The object 0x2000 exists already.";
        // 0x12000 does not fit into 16 bits and would become 0x2000 if it were cut down first. The
        // range therefore has to be tested on the full number, or the message would be about the
        // wrong object.
        QTest::newRow("outside the dictionary") << "0x12000" << "Record" << true
            << "The index 0x12000 lies outside the object dictionary.";
    }
    void addNewObject()
    {
        QFETCH(QString, index);
        QFETCH(QString, code);
        QFETCH(bool, expert);
        QFETCH(QString, message);
        Editor e;
        ManufacturerSegmentForm page;
        page.setData(0, &e.db, nullptr, expert);
        page.lineEdit->setText(index);
        page.comboBox->setCurrentText(code);
        // Must exist before the click so that it is in place when the message appears; it collects
        // the texts that are compared below.
        DialogAnswerer answers;
        QSignalSpy writes(&e.db, &ObjectDataBase::updateNotify);
        page.on_commandLinkButton_clicked();
        QCOMPARE(answers.texts, QStringList{message});
        QCOMPARE(writes.size(), 0);
        // The existing record keeps its three sub-indices, so a refused request leaves no partial
        // change behind.
        QCOMPARE(e.db.getSubIndices(0, 0x2000, 0).size(), 3);
    }

    void addNewRecord()
    {
        // Uses an empty database and not the fixture, where 0x2000 is already taken and the
        // request would be refused.
        ObjectDataBase db;
        db.createNewDataBase();
        ManufacturerSegmentForm page;
        page.setData(0, &db, nullptr, false);
        // The first index has to be set before loadData(), which puts it into the input field.
        page.setFirstIndex(0x2000);
        page.loadData();
        QCOMPARE(page.lineEdit->text(), QStringLiteral("0x2000"));
        page.comboBox->setCurrentText("Record");
        page.on_commandLinkButton_clicked();
        ObjectDataBase::SUBINDEX_DATA_T sub0;
        QVERIFY(db.getSubIndexData(0, 0x2000, 0, sub0));
        QCOMPARE(sub0.name, QStringLiteral("Highest sub-index supported"));
        // Sub-index 0 holds the highest sub-index in use. The new record is created with one
        // entry, so the value is 1, while the upper limit 255 leaves room for later ones.
        QCOMPARE(sub0.defaultvalue, QStringLiteral("1"));
        QCOMPARE(sub0.uplimit, QStringLiteral("255"));
        QCOMPARE(sub0.implementation, quint8(1));
        QCOMPARE(db.getSubIndexName(0, 0x2000, 1), QStringLiteral("Subindex 1"));
        ObjectDataBase::INDEX_DATA_T object;
        QVERIFY(db.getIndexData(0, 0x2000, object));
        QCOMPARE(object.objecttype, CANopen::Record);
    }

    void metadataTable()
    {
        MetaDataForm form;
        form.setMetaData({{"beta", "2"}, {"alpha", "1"}});
        QCOMPARE(form.tblMetaData->item(0, 0)->text(), QStringLiteral("alpha"));
        // The table accepts a key twice and keeps both rows. When the data is read back they merge
        // into one entry, and the later row wins.
        form.insertMetaDataRow("x", "1");
        form.insertMetaDataRow("x", "2");
        QCOMPARE(form.getMetaData().value("x"), QStringLiteral("2"));

        MetaDataInputDialog* dialog = form.inputDialog();
        // The dialog checks the key while it is typed, so the OK button and the hint have to
        // change with the text, in both directions.
        dialog->edtKey->setText("alpha");
        QVERIFY(!dialog->btnOk->isEnabled());
        QCOMPARE(dialog->lblInfo->text(), QStringLiteral("Key exists already"));
        dialog->edtKey->setText("gamma");
        QVERIFY(dialog->btnOk->isEnabled());
        QVERIFY(dialog->lblInfo->text().isEmpty());

        ObjectDataBase db;
        db.createNewDataBase();
        form.setDatabase(&db);
        form.tblMetaData->setCurrentCell(0, 0);
        form.copyEntry();
        form.pasteEntry();
        // Two initial rows, two rows for "x" and the pasted one make five, so the copy is at row
        // 4. Pasting appends even though the key "alpha" exists, unlike the input dialog, which
        // blocks it.
        QCOMPARE(form.tblMetaData->rowCount(), 5);
        QCOMPARE(form.tblMetaData->item(4, 0)->text(), QStringLiteral("alpha"));
    }

    void indexDestination_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("index");
        QTest::newRow("hex") << "0x2001" << 0x2001;
        QTest::newRow("decimal") << "8193" << 0x2001;
        // Cut down to 16 bits, 0x12000 would turn into 0x2000 and pass for a valid target. The
        // result 0 means that no index was chosen.
        QTest::newRow("above 0xFFFF is refused") << "0x12000" << 0;
        QTest::newRow("no number") << "x" << 0;
    }
    void indexDestination()
    {
        QFETCH(QString, typed);
        QFETCH(int, index);
        IndexDestinationDialog dialog("Outputs", 0x2000);
        QCOMPARE(dialog.edtObject->text(), QStringLiteral("0x2000"));
        dialog.edtObject->setText(typed);
        // Clicking the button ends the dialog without exec(), so no nested event loop is needed.
        dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(int(dialog.getIndex()), index);
        QCOMPARE(dialog.getName(), QStringLiteral("Outputs"));
        // Cancelling returns 0 and an empty name although the dialog was opened with valid values;
        // a caller can tell the two outcomes apart by the index.
        IndexDestinationDialog cancelled("Outputs", 0x2000);
        cancelled.buttonBox->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(cancelled.getIndex(), quint16(0));
        QVERIFY(cancelled.getName().isEmpty());
    }

    void pgnDestination()
    {
        PgnDestinationDialog dialog("EEC1", 61444);
        QCOMPARE(dialog.edtObject->text(), QStringLiteral("61444"));
        // Until OK is pressed the result is 0xFFFFFFFF, even though the field already shows a
        // number. Zero is not used as the marker here, unlike in the index dialog.
        QCOMPARE(dialog.getPgn(), 0xFFFFFFFFu);
        dialog.edtObject->setText("0x1F200");
        dialog.rbTX->setChecked(true);
        dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
        // 0x1F200 is 65536 + 61440 + 512 = 127488. It needs 17 bits, so the number must not pass
        // through a 16-bit type on its way.
        QCOMPARE(dialog.getPgn(), 127488u);
        QVERIFY(dialog.isTransmit());
    }

    void subIndexDestinations()
    {
        ObjectDataBase db;
        buildCanopenFixture(db);
        db.addNode(1, ObjectDataBase::NODE_DATA_T());
        db.addNode(254, ObjectDataBase::NODE_DATA_T());
        odObject(db, 0x2300, "Bytes", CANopen::Array, 5);
        odObject(db, 0x2400, "Words", CANopen::Array, 6);
        // Adding 4 without 3 leaves a gap in 0x2000, which the list of sub-indices has to offer as
        // free.
        db.addSubIndex(0, 0x2000, 4, odSub("Output 4", 5, "0"));
        SubSelectDialog dialog(&db, 5);
        QCOMPARE(dialog.cbLine->count(), 2);
        QStringList indices;
        for (int i = 0; i < dialog.cbIndex->count(); ++i)
            indices << dialog.cbIndex->itemText(i);
        // The dialog was opened for type 5, so the array of type 6 at 0x2400 is left out.
        QCOMPARE(indices, (QStringList{"0x2000 Outputs", "0x2300 Bytes"}));
        QStringList subs;
        for (int i = 0; i < dialog.cbSub->count(); ++i)
            subs << dialog.cbSub->itemText(i);
        // Sub-index 0 is not offered. Used entries appear with their names, and free ones are
        // limited to the gap at 3, the number after the last used one, and 128.
        QCOMPARE(subs, (QStringList{"1 Output 1", "2 Output 2", "3 free sub", "4 Output 4", "5 free sub",
                                    "128 free sub"}));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated moc
// code has to be included here, after the class definition.
QTEST_MAIN(TestObjectDictionaryForm)
#include "tst_objectdictionaryform.moc"
