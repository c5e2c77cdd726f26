// The edit operations of the object dictionary tree: copy buffer, paste,
// cut, delete, duplicate, sub-index numbering, context menus, and the view
// kept across a reload.
#include "guitestsupport.h"
#include "framework/brisaltreewidget.h"
#include "objectdictionary/indexdestinationdialog.h"
#include "objectdictionary/indexform.h"
#include "objectdictionary/objectdictionaryform.h"
#include "objectdictionary/selectsubindexdialog.h"
#include "objectdictionary/subindexform.h"
#include "objectdictionary/subselectdialog.h"
#include "odfixture.h"
#include "toolsettings.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {

using SubList = QList<quint8>;

// A RECORD with the given sub-indices ("Sub <n>", value n; sub-index 0 holds
// the highest number), shared by all lines when `shared`.
void odRecord(ObjectDataBase& db, quint8 line, quint16 index, const SubList& subs, bool shared = false,
              const QString& name = "Record")
{
    odObject(db, index, name, CANopen::Record, 5, line);
    for (quint8 sub : subs) {
        // The value of sub-index 0 is the last list element, so `subs` must be in ascending order:
        // {0, 1, 2, 4} stores "4" there, while sub-index 4 itself stores "4" as its own number. An
        // empty list creates the object without sub-indices, and `last()` is then not reached.
        ObjectDataBase::SUBINDEX_DATA_T data =
            odSub(QStringLiteral("Sub %1").arg(sub), 5, QString::number(sub == 0 ? subs.last() : sub));
        // Only sub-index 0 carries the flag; the tests of shared objects build on this one mark.
        data.sharedlines = shared && sub == 0;
        db.addSubIndex(line, index, sub, data);
    }
}

// Both ends are included: range(0, 2) is {0, 1, 2}. The counter is an int because a quint8 would
// wrap from 255 to 0 and range(0, 255) would never end.
SubList range(int first, int last)
{
    SubList subs;
    for (int sub = first; sub <= last; ++sub)
        subs << quint8(sub);
    return subs;
}

// A database with the form on top of it, as the tests drive it. Changes go in through the form or
// straight through `db`, and results are read back from `db`. Objects added through `db` after
// construction need `reload()` before their tree items are looked up.
struct Editor
{
    // Declared before `form`, so it is destroyed after it: the form holds a pointer to this
    // database.
    ObjectDataBase db;
    std::unique_ptr<ObjectDictionaryForm> form;

    // Line 0 holds the small CANopen line; `lines` more lines exist (empty).
    explicit Editor(int lines = 0)
    {
        buildCanopenFixture(db);
        for (int line = 0; line <= lines; ++line)
            db.addNode(quint8(line), ObjectDataBase::NODE_DATA_T());
        form = std::make_unique<ObjectDictionaryForm>();
        form->setDatabase(&db);
        form->lineHandle(0);
    }
    // The tree takes the change sets that are on their way.
    void settle()
    {
        // Queued deliveries go out first and the timer slot is then called by hand, so no test has
        // to wait for the timer. In the other order the slot would run before the queued change
        // sets have arrived.
        QCoreApplication::sendPostedEvents();
        form->updateTimerSlot();
    }
    void reload()
    {
        // Waiting changes are taken before the full rebuild, so that none of them reaches the new
        // tree afterwards.
        settle();
        form->updateAllTree();
    }
    SubList subs(quint16 index, quint8 line = 0) { return db.getSubIndices(line, index, 0); }
    // The stored value of sub-index 0, which is the highest sub-index and not the number of
    // entries: {0, 1, 4} should read "4".
    QString count(quint16 index, quint8 line = 0) { return db.getSubIndexValue(line, index, 0); }
    // Makes the object the current item, which is what the edit actions of the form work on.
    QTreeWidgetItem* current(quint16 index) const
    {
        QTreeWidgetItem* item = form->objectItem(index);
        form->tree()->setCurrentItem(item);
        return item;
    }
    QTreeWidgetItem* currentSub(quint16 index, quint8 sub) const
    {
        QTreeWidgetItem* item = form->subIndexItem(index, sub);
        form->tree()->setCurrentItem(item);
        return item;
    }
    // Sets the selection and the current item independently, because some actions take the whole
    // selection and others only the current item.
    void select(const QList<QTreeWidgetItem*>& items, QTreeWidgetItem* currentItem)
    {
        form->tree()->clearSelection();
        // NoUpdate moves the current item without touching the selection; the default would select
        // it as well, even if it is not in `items`.
        form->tree()->setCurrentItem(currentItem, 0, QItemSelectionModel::NoUpdate);
        for (QTreeWidgetItem* item : items)
            item->setSelected(true);
    }
};

// The visible entries in menu order, without separators. A null menu gives an empty list, so "no
// menu" can be compared like any other result.
QStringList menuTexts(QMenu* menu)
{
    QStringList texts;
    if (!menu)
        return texts;
    for (QAction* action : menu->actions()) {
        // The suffix is added to the text as it stands. "Paste Index .. " ends with a space, which
        // is why the expected text of the disabled entry has two spaces before the bracket.
        if (!action->isSeparator())
            texts << action->text() + (action->isEnabled() ? "" : " (disabled)");
    }
    return texts;
}

// Answers the paste destination dialog: OK with the index text and name
// given, or Cancel for an empty index text.
std::function<int(QDialog*)> answerDestination(const QString& indexText, const QString& name)
{
    // Both texts are captured by value: the arguments are often temporaries that are gone when the
    // dialog opens.
    return [indexText, name](QDialog* dialog) {
        auto* destination = qobject_cast<IndexDestinationDialog*>(dialog);
        // A dialog of another type is rejected, so an unexpected one cannot pass as an answered
        // destination.
        if (!destination)
            return int(QDialog::Rejected);
        if (indexText.isEmpty()) {
            // The slot is called by its name through the meta-object, which works whatever its
            // access level is. Renaming the slot breaks this call at run time, not at compile
            // time.
            QMetaObject::invokeMethod(destination, "on_buttonBox_rejected");
            return int(QDialog::Rejected);
        }
        destination->edtObject->setText(indexText);
        if (!name.isEmpty())
            destination->edtName->setText(name);
        QMetaObject::invokeMethod(destination, "on_buttonBox_accepted");
        // Accepted is returned whatever the slot made of the text, unlike in answerSubIndex, which
        // asks the dialog for its result.
        return int(QDialog::Accepted);
    };
}

// Answers the sub-index dialog with the text typed; records its proposals.
std::function<int(QDialog*)> answerSubIndex(const QString& text, QStringList* proposals = nullptr)
{
    // `proposals` is captured as a pointer and filled only when the dialog opens, so the list must
    // outlive the call that opens it. Entries are appended; the list is not cleared first.
    return [text, proposals](QDialog* dialog) {
        auto* select = qobject_cast<SelectSubindexDialog*>(dialog);
        if (!select)
            return int(QDialog::Rejected);
        if (proposals) {
            for (int i = 0; i < select->cbSubs->count(); ++i)
                *proposals << select->cbSubs->itemText(i);
        }
        select->cbSubs->setEditText(text);
        select->on_buttonBox_accepted();
        // The accept slot may refuse the number, as it does for 255. The dialog then has no
        // Accepted result, and the caller must see a rejection.
        return select->result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
}

}  // namespace

// Each test builds its own Editor, so databases and trees are not shared between tests. The tool
// settings are the one state that lives on, and `init()` resets the entry used here. A slot ending
// in `_data` supplies the rows for the slot of the same name.
class TestOdEditOperations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }
    // Runs before each test and each data row. Without it the warning switched on by one row would
    // still be set for the next test that deletes something.
    void init() { ToolSettings::settings().remove("General/warnbeforedeleting"); }

    // Copy on line 0, Edit > Paste on line 1: the first free index from the
    // current object on, with the copied name and every sub-index.
    void copyOnOneLinePasteOnAnother()
    {
        Editor e(1);
        odRecord(e.db, 1, 0x2000, range(0, 1), false, "Line 1 object");
        odRecord(e.db, 1, 0x2001, range(0, 1), false, "Line 1 next");
        e.current(0x2000);
        // The numbers of the edit actions as used in these tests: 0 copies, 1 cuts, 2 pastes, 3
        // deletes and 4 duplicates.
        e.form->handleEditAction(0);
        e.form->lineHandle(1);
        e.current(0x2000);
        e.form->handleEditAction(2);
        QCOMPARE(e.db.getIndexName(1, 0x2002), QStringLiteral("Outputs"));
        QCOMPARE(e.subs(0x2002, 1), range(0, 2));
        QCOMPARE(e.db.getIndexName(1, 0x2000), QStringLiteral("Line 1 object"));
        QVERIFY(e.db.existsIndex(0, 0x2000));
    }

    // Without expert mode only the manufacturer segment is edited: no menu
    // and no Edit action for a communication object.
    void withoutExpertModeOnlyTheManufacturerSegmentIsEdited()
    {
        Editor e;
        e.form->handleExpertMode(false);
        // Null means that no menu is to be shown at all, for the object as well as for one of its
        // sub-indices.
        QCOMPARE(e.form->contextMenuFor(e.form->objectItem(0x1000)), nullptr);
        QCOMPARE(e.form->contextMenuFor(e.form->subIndexItem(0x1A00, 1)), nullptr);
        e.current(0x1000);
        // Copy and delete are sent past the menu here, so the form itself has to refuse them: the
        // buffer stays empty and the object stays in place.
        e.form->handleEditAction(0);
        e.form->handleEditAction(3);
        ObjectDataBase::INDEX_DATA_T buffer;
        QVERIFY(!e.db.getCopiedIndexData(buffer));
        QVERIFY(e.db.existsIndex(0, 0x1000));

        // The same actions on 0x2000 of the manufacturer segment work without expert mode, first
        // copy and then cut.
        e.current(0x2000);
        e.form->handleEditAction(0);
        QVERIFY(e.db.getCopiedIndexData(buffer));
        QCOMPARE(buffer.name, QStringLiteral("Outputs"));
        e.form->handleEditAction(1);
        QVERIFY(!e.db.existsIndex(0, 0x2000));
    }

    // A row either names the index that receives the object or has 0 for "nothing pasted"; in the
    // latter case `message` holds the text expected, and Cancel expects none.
    void pasteThroughTheDestinationDialog_data()
    {
        QTest::addColumn<QString>("typed");  // empty: Cancel
        QTest::addColumn<bool>("expert");
        QTest::addColumn<int>("pastedAt");  // 0: nothing pasted
        QTest::addColumn<QString>("message"); // why nothing was pasted
        QTest::newRow("proposed index") << "0x2001" << true << 0x2001 << "";
        // 0xA000 already exists in the fixture. The test later finds the pasted name and exactly
        // the sub-indices 0 to 2 there, so the old content does not show through.
        QTest::newRow("used index is replaced") << "0xA000" << true << 0xA000 << "";
        QTest::newRow("cancel") << "" << true << 0 << "";
        QTest::newRow("not editable") << "0x1001" << false << 0 << "The action is only supported in the expert mode.";
        QTest::newRow("not a number") << "sync" << true << 0 << "The destination \"sync\" is no index.";
        // The number has to be checked before it is cut to 16 bits: 0x12000 would become 0x2000,
        // which is the copied object itself.
        QTest::newRow("above 0xFFFF") << "0x12000" << true << 0
                                      << "The index 0x12000 lies outside the object dictionary.";
    }
    void pasteThroughTheDestinationDialog()
    {
        QFETCH(QString, typed);
        QFETCH(bool, expert);
        QFETCH(int, pastedAt);
        QFETCH(QString, message);
        Editor e;
        e.form->handleExpertMode(expert);
        e.current(0x2000);
        e.form->copyIndex();
        // Taken before the paste, so that the refused rows can show that no object was added.
        const int objects = e.db.getIndices(0, 0, 0xFFFF).size();
        DialogAnswerer answers;
        QString proposed;
        const auto answer = answerDestination(typed, "Pasted");
        // The proposal is read before the answer overwrites the field. The lambda captures by
        // reference, which holds because the dialog opens within `pasteIndexAt()`, while these
        // locals exist.
        answers.dialogs = [&](QDialog* dialog) {
            proposed = qobject_cast<IndexDestinationDialog*>(dialog)->edtObject->text();
            return answer(dialog);
        };
        e.form->pasteIndexAt();
        // The object copied is at 0x2000 and 0x2001 is free, so 0x2001 is proposed, whatever is
        // typed afterwards.
        QCOMPARE(proposed, QStringLiteral("0x2001"));
        QCOMPARE(answers.texts, message.isEmpty() ? QStringList() : QStringList{message});
        // Refused rows stop here, because 0 is a marker and not an index to look up.
        if (pastedAt == 0) {
            QCOMPARE(e.db.getIndices(0, 0, 0xFFFF).size(), objects);
            return;
        }
        QCOMPARE(e.db.getIndexName(0, quint16(pastedAt)), QStringLiteral("Pasted"));
        QCOMPARE(e.subs(quint16(pastedAt)), range(0, 2));
        QCOMPARE(e.db.getSubIndexName(0, quint16(pastedAt), 1), QStringLiteral("Output 1"));
    }

    void pasteWithAnEmptyBufferOpensNoDialog()
    {
        Editor e;
        e.current(0x2000);
        DialogAnswerer answers;
        // Both ways to paste are tried, the one with the dialog and the direct one. With nothing
        // in the buffer neither may open a dialog or create 0x2001, the next free index.
        e.form->pasteIndexAt();
        e.form->handleEditAction(2);
        QVERIFY(answers.dialogTitles.isEmpty());
        QVERIFY(!e.db.existsIndex(0, 0x2001));
        // The caller owns the menu that contextMenuFor returns, so the tests keep it in a
        // unique_ptr.
        std::unique_ptr<QMenu> menu(e.form->contextMenuFor(e.form->objectItem(0x2000)));
        QCOMPARE(menuTexts(menu.get()), (QStringList{"Copy Index", "Cut Index", "Paste Index ..  (disabled)",
                                                     "Duplicate Index", "Remove Index"}));
    }

    // Cut buffers the current object and deletes only that one.
    void cutOfASelectionRemovesOnlyTheBufferedObject()
    {
        Editor e;
        odRecord(e.db, 0, 0x2001, range(0, 1));
        odRecord(e.db, 0, 0x2002, range(0, 1));
        e.reload();
        // The current object is the middle one of the three, so taking the first or the last of
        // the selection would be noticed.
        e.select({e.form->objectItem(0x2000), e.form->objectItem(0x2001), e.form->objectItem(0x2002)},
                 e.form->objectItem(0x2001));
        // Makes sure that three objects really are selected; with a single selection the checks
        // below would prove nothing.
        QCOMPARE(e.form->tree()->selectedItems().size(), 3);
        e.form->cutIndex();
        QVERIFY(e.db.existsIndex(0, 0x2000));
        QVERIFY(!e.db.existsIndex(0, 0x2001));
        QVERIFY(e.db.existsIndex(0, 0x2002));
        ObjectDataBase::INDEX_DATA_T buffer;
        QVERIFY(e.db.getCopiedIndexData(buffer));
        // "Record" is the default name of odRecord. The name "Outputs" would mean that 0x2000 had
        // been buffered.
        QCOMPARE(buffer.name, QStringLiteral("Record"));
    }

    // An `answer` of 0 means that no answer is prepared, because no question is expected.
    void deletingSeveralObjectsAsksOnceWhenWanted_data()
    {
        QTest::addColumn<int>("warn");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("no warning") << 0 << 0 << true;
        QTest::newRow("warning, OK") << 1 << int(QMessageBox::Ok) << true;
        QTest::newRow("warning, Cancel") << 1 << int(QMessageBox::Cancel) << false;
    }
    void deletingSeveralObjectsAsksOnceWhenWanted()
    {
        QFETCH(int, warn);
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        // Written before the form is created, so the value is in place whenever the form reads it.
        ToolSettings::settings().setValue("General/warnbeforedeleting", warn);
        Editor e;
        odRecord(e.db, 0, 0x2001, range(0, 1));
        odRecord(e.db, 0, 0x2002, range(0, 1));
        e.reload();
        e.select({e.form->objectItem(0x2000), e.form->objectItem(0x2001), e.form->objectItem(0x2002)},
                 e.form->objectItem(0x2000));
        DialogAnswerer answers;
        if (answer)
            answers.answers << QMessageBox::StandardButton(answer);
        e.form->handleEditAction(3);
        // The text is compared as a whole list: three objects give one question that names the
        // number 3, not three questions.
        QCOMPARE(answers.texts, warn ? QStringList{"Do you really want to delete 3 items?"} : QStringList());
        for (quint16 index : {0x2000, 0x2001, 0x2002})
            QCOMPARE(e.db.existsIndex(0, index), !deleted);
        // An object outside the selection stays, whatever the answer was.
        QVERIFY(e.db.existsIndex(0, 0x1000));
    }

    // A shared object goes from every line; an unshared one from its own.
    void deletingASharedObjectRemovesItEverywhere_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::newRow("shared") << true;
        QTest::newRow("own line") << false;
    }
    void deletingASharedObjectRemovesItEverywhere()
    {
        QFETCH(bool, shared);
        Editor e(2);
        // The same index is put on all three lines in both rows; only the flag differs. Equal
        // indices alone must therefore not spread the deletion.
        for (quint8 line : {0, 1, 2})
            odRecord(e.db, line, 0x3000, range(0, 1), shared);
        e.reload();
        e.current(0x3000);
        e.form->deleteIndex();
        QVERIFY(!e.db.existsIndex(0, 0x3000));
        QCOMPARE(e.db.existsIndex(1, 0x3000), !shared);
        QCOMPARE(e.db.existsIndex(2, 0x3000), !shared);
    }

    // Deleting sub-indices rewrites sub-index 0; a selection never takes it.
    void deletingSubIndicesKeepsSubZeroInStep()
    {
        Editor e;
        odRecord(e.db, 0, 0x2100, range(0, 5));
        e.reload();
        e.currentSub(0x2100, 3);
        e.form->deleteSub();
        // Sub-index 0 holds the highest number and not the count. Without 3 the rest is {0, 1, 2,
        // 4, 5}, so the value is still "5"; only the removal of 5 below brings it to "4".
        QCOMPARE(e.count(0x2100), QStringLiteral("5"));
        // The tree has to take the deletion before the next item is looked up in it.
        e.settle();
        e.currentSub(0x2100, 5);
        e.form->handleEditAction(3);
        QCOMPARE(e.count(0x2100), QStringLiteral("4"));
        QCOMPARE(e.subs(0x2100), (SubList{0, 1, 2, 4}));

        e.settle();
        // Sub-index 0 is selected and is the current item as well, yet only 2 may go. The highest
        // number is still 4, so the count does not change.
        e.select({e.form->subIndexItem(0x2100, 0), e.form->subIndexItem(0x2100, 2)}, e.form->subIndexItem(0x2100, 0));
        e.form->handleEditAction(3);
        QCOMPARE(e.subs(0x2100), (SubList{0, 1, 4}));
        QCOMPARE(e.count(0x2100), QStringLiteral("4"));
        e.settle();
        e.currentSub(0x2100, 0);
        // With sub-index 0 as the only target, nothing is deleted.
        e.form->deleteSub();
        QCOMPARE(e.subs(0x2100), (SubList{0, 1, 4}));
    }

    void duplicateIndex_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::addColumn<int>("copy");
        // 0x3001 is used on line 0, 0x3002 only on line 1.
        QTest::newRow("own line") << false << 0x3002;
        QTest::newRow("shared: free on every line") << true << 0x3003;
    }
    void duplicateIndex()
    {
        QFETCH(bool, shared);
        QFETCH(int, copy);
        Editor e(1);
        odRecord(e.db, 0, 0x3000, range(0, 2), shared, "Shared");
        odRecord(e.db, 0, 0x3001, range(0, 1));
        odRecord(e.db, 1, 0x3000, range(0, 2), shared, "Shared");
        odRecord(e.db, 1, 0x3002, range(0, 1), false, "Line 1 only");
        e.reload();
        e.current(0x3000);
        e.form->handleEditAction(4);
        QCOMPARE(e.db.getIndexName(0, quint16(copy)), QStringLiteral("Shared"));
        QCOMPARE(e.subs(quint16(copy)), range(0, 2));
        QCOMPARE(e.db.getIndices(0, 0x3000, 0x3FFF).size(), 3);
        QCOMPARE(e.db.getIndexName(1, 0x3002), QStringLiteral("Line 1 only"));
        QCOMPARE(e.db.existsIndex(1, 0x3003), shared);
        if (shared)
            QCOMPARE(e.subs(0x3003, 1), range(0, 2));
    }

    void duplicateSub_data()
    {
        QTest::addColumn<SubList>("subs");
        QTest::addColumn<int>("duplicated");
        QTest::addColumn<int>("copiedTo");  // 0: none
        QTest::addColumn<QString>("count");
        // Above 2 the numbers 3 and 4 are used, so the copy goes to 5. The highest number is still
        // 6, and the count stays "6".
        QTest::newRow("into the gap") << (SubList{0, 1, 2, 3, 4, 6}) << 2 << 5 << "6";
        // With {0, 1, 2} the copy becomes 3 and the count follows to "3".
        QTest::newRow("after the last") << range(0, 2) << 2 << 3 << "3";
        // All 256 numbers are used, so the object and its count must stay as they are.
        QTest::newRow("no number left") << range(0, 255) << 200 << 0 << "255";
    }
    void duplicateSub()
    {
        QFETCH(SubList, subs);
        QFETCH(int, duplicated);
        QFETCH(int, copiedTo);
        QFETCH(QString, count);
        Editor e;
        odRecord(e.db, 0, 0x2100, subs);
        e.reload();
        e.currentSub(0x2100, quint8(duplicated));
        e.form->duplicateSub();
        SubList after = subs;
        if (copiedTo) {
            after << quint8(copiedTo);
            // The expected list has to be ascending like the one read back: 5 is appended behind 6
            // and must move in front of it.
            std::sort(after.begin(), after.end());
            // The copy takes the name of its source; duplicating 2 into 5 gives "Sub 2" at 5.
            QCOMPARE(e.db.getSubIndexName(0, 0x2100, quint8(copiedTo)), QStringLiteral("Sub %1").arg(duplicated));
        }
        QCOMPARE(e.subs(0x2100), after);
        QCOMPARE(e.count(0x2100), count);
    }

    // A shared object's new sub-index and its count reach every line.
    void duplicateSubOfASharedObjectReachesEveryLine()
    {
        Editor e(1);
        odRecord(e.db, 0, 0x3000, range(0, 2), true);
        odRecord(e.db, 1, 0x3000, range(0, 2), true);
        e.reload();
        e.currentSub(0x3000, 1);
        e.form->handleEditAction(4);
        QCOMPARE(e.subs(0x3000, 1), range(0, 3));
        QCOMPARE(e.count(0x3000, 1), QStringLiteral("3"));
    }

    void contextMenus_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("sub");
        QTest::addColumn<QStringList>("texts");
        // The part common to the rows whose sub-index can be removed; the renumbering entries are
        // added per row.
        const QStringList subMenu = {"Add Sub at next free position", "Add Sub at defined position", "Duplicate Sub",
                                     "Remove Sub"};
        // Sub-index 0 holds the highest number, so it can be neither removed nor moved. These
        // entries are shown disabled rather than left out.
        QTest::newRow("sub-index 0 cannot be removed")
            << 0x2000 << 0
            << QStringList{"Add Sub at next free position", "Add Sub at defined position", "Duplicate Sub",
                           "Remove Sub (disabled)", "Increment sub index (disabled)", "Decrement sub index (disabled)",
                           "Move sub index to ... (disabled)"};
        // Decrementing 1 would put it on sub-index 0, so only that entry is disabled.
        QTest::newRow("sub-index 1: no decrement")
            << 0x2000 << 1
            << subMenu + QStringList{"Increment sub index", "Decrement sub index (disabled)", "Move sub index to ..."};
        // In the communication segment the renumbering entries are missing altogether, not just
        // disabled.
        QTest::newRow("communication object: no renumbering") << 0x1A00 << 1 << subMenu;
        // No menu is created here; menuTexts turns the null pointer into the empty list.
        QTest::newRow("a VAR has none") << 0x1000 << 0 << QStringList();
    }
    void contextMenus()
    {
        QFETCH(int, index);
        QFETCH(int, sub);
        QFETCH(QStringList, texts);
        Editor e;
        std::unique_ptr<QMenu> menu(e.form->contextMenuFor(e.form->subIndexItem(quint16(index), quint8(sub))));
        QCOMPARE(menuTexts(menu.get()), texts);
        // Asking for the menu also moves the view to the item, as a right click on it should. That
        // holds for the VAR too, which gets no menu.
        QCOMPARE(e.form->shownIndex(), quint16(index));
        QCOMPARE(e.form->shownSubIndex(), quint8(sub));
    }

    // The proposals are the first gap, the number after the last one, and 128, as far as each is
    // free and not named already.
    void freeSubIndexProposals_data()
    {
        QTest::addColumn<SubList>("subs");
        QTest::addColumn<SubList>("proposals");
        // The gap in {0, 1, 2, 4} is 3, the number after the last is 5, and 128 is free.
        QTest::newRow("gap, next, 128") << (SubList{0, 1, 2, 4}) << (SubList{3, 5, 128});
        // There is no gap and 128 is used, which leaves 201.
        QTest::newRow("up to 200") << range(0, 200) << (SubList{201});
        // The number after the last one is 128 itself, so it must not be listed twice.
        QTest::newRow("127: 128 once") << range(0, 127) << (SubList{128});
        QTest::newRow("up to 255") << range(0, 255) << SubList();
    }
    void freeSubIndexProposals()
    {
        QFETCH(SubList, subs);
        QFETCH(SubList, proposals);
        Editor e;
        odRecord(e.db, 0, 0x2100, subs);
        // The object is named by the argument, so no current item and no reload are needed.
        QCOMPARE(e.form->freeSubIndexProposals(0x2100), proposals);
    }

    // `messages` counts the message boxes expected. The current sub-index is 1, so a sub-index
    // written by the command is called "Sub 1".
    void addSubAtDefinedPosition_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
        QTest::addColumn<int>("messages");
        QTest::addColumn<int>("checked");  // the sub-index looked at afterwards
        QTest::addColumn<QString>("name");  // its name, empty: not there
        using Answers = QList<QMessageBox::StandardButton>;
        QTest::newRow("proposed number") << "3" << Answers{} << 0 << 3 << "Sub 1";
        // 255 is refused by the dialog with one message, and the object stays as it was.
        QTest::newRow("255 is refused") << "255" << Answers{} << 1 << 255 << "";
        // Sub-index 2 exists, so the form asks first. After No it is still "Sub 2"; after Yes, in
        // the next row, the copy has replaced it and it reads "Sub 1".
        QTest::newRow("used number, No") << "2" << Answers{QMessageBox::No} << 1 << 2 << "Sub 2";
        QTest::newRow("used number, Yes") << "2" << Answers{QMessageBox::Yes} << 1 << 2 << "Sub 1";
    }
    void addSubAtDefinedPosition()
    {
        QFETCH(QString, typed);
        QFETCH(QList<QMessageBox::StandardButton>, answers);
        QFETCH(int, messages);
        QFETCH(int, checked);
        QFETCH(QString, name);
        Editor e;
        odRecord(e.db, 0, 0x2100, {0, 1, 2, 4});
        e.reload();
        e.currentSub(0x2100, 1);
        DialogAnswerer answerer;
        answerer.answers = answers;
        QStringList proposals;
        answerer.dialogs = answerSubIndex(typed, &proposals);
        e.form->addSpecificSub();
        // The proposals do not depend on what is typed: for {0, 1, 2, 4} they are the gap, the
        // next number and 128.
        QCOMPARE(proposals, (QStringList{"3", "5", "128"}));
        QCOMPARE(answerer.texts.size(), messages);
        QCOMPARE(e.db.existsSubIndex(0, 0x2100, quint8(checked)), !name.isEmpty());
        if (!name.isEmpty())
            QCOMPARE(e.db.getSubIndexName(0, 0x2100, quint8(checked)), name);
        // Holds in the refused rows too. Adding 3 leaves 4 as the highest number, so the count
        // stays "4".
        QCOMPARE(e.count(0x2100), QString::number(e.subs(0x2100).last()));
    }

    void selectSubIndexDialog_data()
    {
        QTest::addColumn<QString>("typed");  // empty: the first proposal as it is
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("value");
        QTest::newRow("first proposal") << "" << true << 3;
        QTest::newRow("254") << "254" << true << 254;
        // The value returned has 8 bits, so 300 comes back as 300 - 256 = 44. The range must be
        // checked on the full number, since 44 alone would look valid.
        QTest::newRow("300") << "300" << false << 44;
        QTest::newRow("0") << "0" << false << 0;
        // Only decimal numbers are read, so this text gives 0 and is refused like "abc".
        QTest::newRow("hexadecimal") << "0x10" << false << 0;
        QTest::newRow("text") << "abc" << false << 0;
    }
    void selectSubIndexDialog()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(int, value);
        SelectSubindexDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Select Sub index"));
        dialog.setSubIndexList({3, 4, 128});
        QCOMPARE(dialog.cbSubs->count(), 3);
        QCOMPARE(dialog.cbSubs->itemText(2), QStringLiteral("128"));
        if (!typed.isEmpty())
            dialog.cbSubs->setEditText(typed);
        DialogAnswerer answers;
        // The slot is called without showing the dialog. The result of a fresh QDialog equals
        // Rejected, so Accepted can only come from this call.
        dialog.on_buttonBox_accepted();
        QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
        QCOMPARE(answers.texts, accepted ? QStringList() : QStringList{"Please enter a sub index from 1 to 254."});
        QCOMPARE(int(dialog.getSubIndex()), value);
    }

    // A row lists the numbers and names afterwards, so it shows where each sub-index went and not
    // just which numbers are used.
    void incrementAndDecrement_data()
    {
        QTest::addColumn<SubList>("subs");
        QTest::addColumn<int>("sub");
        QTest::addColumn<bool>("increment");
        QTest::addColumn<SubList>("after");
        QTest::addColumn<QStringList>("names");  // of the sub-indices after, from 1 on
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("messages");
        // Sub-indices 2, 3 and 4 move up to 3, 4 and 5 and leave 2 empty. The names travel along:
        // "Sub 2" is now at 3, "Sub 4" at 5, and the count becomes "5".
        QTest::newRow("increment 2 of 0-4") << range(0, 4) << 2 << true << (SubList{0, 1, 3, 4, 5})
                                            << QStringList{"Sub 1", "Sub 2", "Sub 3", "Sub 4"} << "5" << 0;
        // 255 would have to move to 256, which does not exist, so nothing moves and one message is
        // shown.
        QTest::newRow("increment with 255 used") << (SubList{0, 1, 255}) << 1 << true << (SubList{0, 1, 255})
                                                 << QStringList{"Sub 1", "Sub 255"} << "255" << 1;
        // Sub-index 0 is not moved, and there is no message either.
        QTest::newRow("increment 0") << range(0, 2) << 0 << true << range(0, 2) << QStringList{"Sub 1", "Sub 2"}
                                     << "2" << 0;
        // 2 is free, so 3 and 4 move down to 2 and 3, and the count drops from "4" to "3".
        QTest::newRow("decrement 3 of 0,1,3,4") << (SubList{0, 1, 3, 4}) << 3 << false << range(0, 3)
                                                << QStringList{"Sub 1", "Sub 3", "Sub 4"} << "3" << 0;
        // 1 is used and must not be overwritten, so the move is refused with a message.
        QTest::newRow("decrement onto a used one") << range(0, 4) << 2 << false << range(0, 4)
                                                   << QStringList{"Sub 1", "Sub 2", "Sub 3", "Sub 4"} << "4" << 1;
        // The target would be sub-index 0; this is ignored without a message, like the increment
        // of 0.
        QTest::newRow("decrement 1") << range(0, 2) << 1 << false << range(0, 2) << QStringList{"Sub 1", "Sub 2"}
                                     << "2" << 0;
    }
    void incrementAndDecrement()
    {
        QFETCH(SubList, subs);
        QFETCH(int, sub);
        QFETCH(bool, increment);
        QFETCH(SubList, after);
        QFETCH(QStringList, names);
        QFETCH(QString, count);
        QFETCH(int, messages);
        Editor e;
        odRecord(e.db, 0, 0x2100, subs);
        e.reload();
        e.currentSub(0x2100, quint8(sub));
        DialogAnswerer answers;
        // An increment opens a gap before the current sub-index, by moving it and those behind it
        // up; the decrement is its counterpart.
        if (increment)
            e.form->insertSubGapBefore();
        else
            e.form->insertSubGapAfter();
        QCOMPARE(answers.texts.size(), messages);
        QCOMPARE(e.subs(0x2100), after);
        QStringList found;
        // `mid(1)` leaves out sub-index 0, which comes first and does not move.
        for (quint8 n : after.mid(1))
            found << e.db.getSubIndexName(0, 0x2100, n);
        QCOMPARE(found, names);
        QCOMPARE(e.count(0x2100), count);
    }

    // The edits of the sub-index page are written before the numbers move.
    void renumberingStoresThePendingPageEditsFirst()
    {
        Editor e;
        odRecord(e.db, 0, 0x2100, range(0, 4));
        e.reload();
        e.currentSub(0x2100, 2);
        // The menu is wanted for its side effect: asking for it shows the page of sub-index 2, as
        // a right click does.
        std::unique_ptr<QMenu> menu(e.form->contextMenuFor(e.form->subIndexItem(0x2100, 2)));
        auto* page = qobject_cast<SubIndexForm*>(e.form->currentPage());
        QVERIFY(page);
        // The text is only in the table of the page now, not yet in the database.
        page->tblAttributes->item(SubIndexForm::NameRow, 0)->setText("Typed, not saved");
        e.form->insertSubGapBefore();
        // Sub-index 2 has become 3 and took the typed name along. Had the numbers moved first, the
        // name would not have arrived with the old sub-index 2.
        QCOMPARE(e.db.getSubIndexName(0, 0x2100, 3), QStringLiteral("Typed, not saved"));
        QVERIFY(!e.db.existsSubIndex(0, 0x2100, 2));
    }

    void moveSubIndex_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("targetSub");
        QTest::newRow("to another line and object") << 1 << 0x2001 << 5;
        // Source and target are the same, so the sub-index must neither be deleted nor be
        // duplicated.
        QTest::newRow("onto itself") << 0 << 0x2100 << 2;
    }
    void moveSubIndex()
    {
        QFETCH(int, line);
        QFETCH(int, target);
        QFETCH(int, targetSub);
        Editor e(1);
        odRecord(e.db, 0, 0x2100, range(0, 3));
        odRecord(e.db, 1, 0x2001, range(0, 2));
        e.reload();
        e.currentSub(0x2100, 2);
        DialogAnswerer answers;
        answers.dialogs = [&](QDialog* dialog) {
            auto* select = qobject_cast<SubSelectDialog*>(dialog);
            if (!select)
                return int(QDialog::Rejected);
            select->cbLine->setCurrentText(QString::number(line));
            // Four hexadecimal digits with leading zeros, such as "0x2001". The start of the entry
            // is compared, so text behind the number does not matter.
            select->cbIndex->setCurrentIndex(select->cbIndex->findText(QStringLiteral("0x%1").arg(target, 4, 16, QLatin1Char('0')),
                                                                       Qt::MatchStartsWith));
            // Made editable because the target 5 is a new number that need not be among the
            // entries.
            select->cbSub->setEditable(true);
            select->cbSub->setEditText(QString::number(targetSub));
            return int(QDialog::Accepted);
        };
        e.form->moveSubTo();
        if (line == 0) {
            QCOMPARE(e.subs(0x2100), range(0, 3));
            QCOMPARE(e.count(0x2100), QStringLiteral("3"));
            return;
        }
        // The target gains 5, which becomes its count; the source loses 2, but its highest number
        // is still 3. Both counts have to be right after the one move.
        QCOMPARE(e.subs(0x2001, 1), (SubList{0, 1, 2, 5}));
        QCOMPARE(e.db.getSubIndexName(1, 0x2001, 5), QStringLiteral("Sub 2"));
        QCOMPARE(e.count(0x2001, 1), QStringLiteral("5"));
        QCOMPARE(e.subs(0x2100), (SubList{0, 1, 3}));
        QCOMPARE(e.count(0x2100), QStringLiteral("3"));
    }

    // A reload asked to keep the view keeps filter, expansion, selection
    // and the page with its tab; what the data no longer has is left out.
    void aReloadKeepsTheView_data()
    {
        QTest::addColumn<bool>("objectStays");
        QTest::newRow("object still there") << true;
        QTest::newRow("object gone") << false;
    }
    void aReloadKeepsTheView()
    {
        QFETCH(bool, objectStays);
        Editor e;
        odRecord(e.db, 0, 0x2100, range(0, 2), false, "Second record");
        e.reload();
        // The parent of an object item is its segment.
        QTreeWidgetItem* manufacturer = e.form->objectItem(0x2000)->parent();
        manufacturer->setExpanded(true);
        e.form->objectItem(0x2100)->setExpanded(true);
        // Typed letter by letter, so the filter runs three times. The expansion to go back to is
        // the one before the first letter, not the one left by the previous filter.
        for (const char* text : {"s", "se", "sec"})
            e.form->filterEdit()->setText(text);
        e.form->gotoSubIndex(0x2100, 1);
        auto* page = qobject_cast<SubIndexForm*>(e.form->currentPage());
        QVERIFY(page);
        // A tab other than the first is chosen, so a page that is merely created anew would be
        // noticed.
        page->setCurrentTabText(page->findChild<QTabWidget*>()->tabText(1));
        const QString tab = page->getCurrentTabText();
        if (!objectStays)
            e.db.deleteIndex(0, 0x2100);
        // The tree takes the deletion before the reload, if there was one.
        e.settle();

        // Has to be called before the reload and counts for that one only; the plain reload at the
        // end no longer keeps the page.
        e.form->keepViewOnReload();
        ObjectDataBase::ChangeSet reload;
        reload.type = ObjectDataBase::DatabaseReloaded;
        e.form->updateData(reload);
        // The filter "sec" is still active after the reload: neither of these objects matches it,
        // while "Second record" does.
        QVERIFY(e.form->objectItem(0x1000)->isHidden());
        QVERIFY(e.form->objectItem(0x2000)->isHidden());
        if (objectStays) {
            QVERIFY(!e.form->objectItem(0x2100)->isHidden());
            // The page is fetched again, since the reload may have replaced the old one and `page`
            // must not be used any more.
            auto* again = qobject_cast<SubIndexForm*>(e.form->currentPage());
            QVERIFY(again);
            QCOMPARE(e.form->shownIndex(), quint16(0x2100));
            QCOMPARE(e.form->shownSubIndex(), quint8(1));
            QCOMPARE(again->getCurrentTabText(), tab);
            QCOMPARE(e.form->tree()->currentItem(), e.form->subIndexItem(0x2100, 1));
        } else {
            // The page shown when nothing is selected. The object name is compared exactly, in the
            // spelling the form uses.
            QCOMPARE(e.form->currentPage()->objectName(), QStringLiteral("EmtyTreeForm"));
        }
        // Clearing the filter gives back the expansion from before it.
        e.form->filterEdit()->clear();
        QVERIFY(e.form->objectItem(0x2000)->parent()->isExpanded());
        // Segments and objects that were closed before the filter have to be closed again, so
        // opening everything would not pass.
        QVERIFY(!e.form->objectItem(0x1A00)->parent()->isExpanded());
        QVERIFY(!e.form->objectItem(0x2000)->isExpanded());
        if (objectStays)
            QVERIFY(e.form->objectItem(0x2100)->isExpanded());

        // A plain reload (another line, an import) shows no page.
        e.form->updateData(reload);
        QCOMPARE(e.form->currentPage()->objectName(), QStringLiteral("EmtyTreeForm"));
    }
};

// Provides `main()` for the test class. The moc file is included below because the class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestOdEditOperations)
#include "tst_odeditoperations.moc"
