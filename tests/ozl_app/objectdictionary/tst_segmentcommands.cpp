#include "framework/brisaltreewidget.h"
#include "guitestsupport.h"
#include "objectdictionary/objectdictionaryform.h"
#include "objectdictionary/segmentcommands.h"
#include "odfixture.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using Sub = ObjectDataBase::SUBINDEX_DATA_T;

// The CANopen fixture on line 0, a copy of it on line 1, and the form on
// line 0 with a device profile object 0x6000 and the PDO objects
// 0x1800/0x1A00.
struct SegmentEditor
{
    // Must stay before `form`: members are destroyed in reverse order, and the form points to this
    // database.
    ObjectDataBase db;
    std::unique_ptr<ObjectDictionaryForm> form;

    explicit SegmentEditor(bool nmtMaster = false)
    {
        buildCanopenFixture(db);
        odObject(db, 0x6000, "Read inputs", CANopen::Array, 5);
        db.addSubIndex(0, 0x6000, 0, odSub("Number of inputs", 5, "1"));
        db.addSubIndex(0, 0x6000, 1, odSub("Input 1", 5, "0"));
        odObject(db, 0x1800, "TPDO1 communication parameter", CANopen::Record, 0x20);
        db.addSubIndex(0, 0x1800, 0, odSub("Highest sub-index supported", 5, "2"));
        db.addSubIndex(0, 0x1800, 1, odSub("COB-ID", 7, "0x180"));
        db.addSubIndex(0, 0x1800, 2, odSub("Transmission type", 5, "254"));
        db.addSubIndex(0, 0x1A00, 2, odSub("Mapping entry 2", 7, "0x20000208"));
        db.addNode(1, ObjectDataBase::NODE_DATA_T());
        for (quint16 index : db.getIndices(0, 0x1000, 0xFFFF))
            db.copyIndex(0, index, 1, index);
        // Set before the form exists, so the form finds it in place when it builds its menus.
        if (nmtMaster)
            db.setGeneralSetting("nmtmaster", "1");
        form = std::make_unique<ObjectDictionaryForm>();
        form->setDatabase(&db);
        form->lineHandle(0);
    }
    // Finds a top-level item by its exact text. A wrong name ends the whole test program through
    // qFatal, so callers need no null check.
    QTreeWidgetItem* segment(const QString& text) const
    {
        for (int i = 0; i < form->tree()->topLevelItemCount(); ++i) {
            if (form->tree()->topLevelItem(i)->text(0) == text)
                return form->tree()->topLevelItem(i);
        }
        qFatal("no segment %s", qPrintable(text));
        return nullptr;
    }
    // Opens the segment's menu as a right click does and triggers the action.
    bool trigger(const QString& segmentText, const QString& actionText)
    {
        QTreeWidgetItem* item = segment(segmentText);
        // The segment becomes the current item before its menu is built, as with a real click.
        form->tree()->setCurrentItem(item);
        std::unique_ptr<QMenu> menu(form->contextMenuFor(item));
        for (QAction* action : menu->actions()) {
            if (action->text() == actionText) {
                // Triggering a disabled action does nothing in Qt. The result therefore tells
                // whether the command could run, and a false comes with unchanged data.
                action->trigger();
                return action->isEnabled();
            }
        }
        qFatal("no action %s", qPrintable(actionText));
        return false;
    }
    // One entry per sub-index of the line, as "index.sub=value" with the index in hexadecimal and
    // the sub-index in decimal: "2000.1=0" is sub-index 1 of 0x2000. `field` picks the value, so
    // two states of a line can be compared as plain lists.
    QStringList subValues(quint8 line, const std::function<QString(const Sub&)>& field)
    {
        QStringList values;
        for (quint16 index : db.getIndices(line, 0x1000, 0xFFFF)) {
            for (quint8 s : db.getSubIndices(line, index, 0)) {
                Sub sub;
                db.getSubIndexData(line, index, s, sub);
                values << QStringLiteral("%1.%2=%3").arg(index, 0, 16).arg(s).arg(field(sub));
            }
        }
        return values;
    }
};

QString limitCheckOf(const Sub& sub)
{
    return QString::number(sub.limitineds);
}

// A name other than the first two falls through to `writedefaulttoeds`, so a misspelled name in a
// data row would silently test that field.
QString fieldOf(const Sub& sub, const QString& field)
{
    if (field == QLatin1String("defaultineds"))
        return QString::number(sub.defaultineds);
    if (field == QLatin1String("limitineds"))
        return QString::number(sub.limitineds);
    return QString::number(sub.writedefaulttoeds);
}

// Marks the tree item; a rebuilt tree has items without the mark.
constexpr int kOldItemRole = Qt::UserRole + 77;
// The mark lies in the item's own data, because comparing pointers is not enough: a new item may
// get the address of a deleted one.
void markOld(QTreeWidgetItem* item)
{
    item->setData(0, kOldItemRole, true);
}
// A null item counts as not old, so callers that expect a rebuilt item must check for null as
// well.
bool isOld(const QTreeWidgetItem* item)
{
    return item && item->data(0, kOldItemRole).toBool();
}

}  // namespace

// The tests share no state through the class: each one builds its own database, so they can run in
// any order.
class TestSegmentCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }

    void segmentMenus_data()
    {
        QTest::addColumn<bool>("nmtMaster");
        QTest::addColumn<QStringList>("texts");
        // The empty strings stand for the separators, so the grouping of the menu is checked
        // together with its texts.
        const QStringList bulk = {"Set 'default' attribute for all objects",
                                  "Clear 'default' attribute for all objects",
                                  "",
                                  "Set 'limit check' attribute for all objects",
                                  "Clear 'limit check' attribute for all objects",
                                  "",
                                  "Set 'default in EDS' attribute for all objects to 'as defaultvalue'",
                                  "Clear 'default EDS' attribute for all objects",
                                  "",
                                  "Implementation type 'managed variables' for all objects",
                                  "",
                                  "Clear segment (delete all objects)"};
        QTest::newRow("slave") << false << bulk;
        // The shared list is const and is copied before the entries of the NMT master are
        // appended.
        QTest::newRow("NMT master") << true
                                    << (QStringList(bulk) << "" << "Import slave EDS/DCF file" << "Clear PDOs");
    }
    void segmentMenus()
    {
        QFETCH(bool, nmtMaster);
        QFETCH(QStringList, texts);
        SegmentEditor e(nmtMaster);
        std::unique_ptr<QMenu> menu(e.form->contextMenuFor(e.segment("Device Profile Segment")));
        QVERIFY(menu);
        QStringList shown;
        // Unlike the actions, separators are shown as empty strings, to match the expected list.
        for (QAction* action : menu->actions())
            shown << (action->isSeparator() ? QString("") : action->text());
        QCOMPARE(shown, texts);
    }

    // A row has the menu text, the value expected afterwards and the field that holds it.
    void bulkCommandsSetEverySubObjectOfTheLine_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("fieldName");
        QTest::newRow("set default") << "Set 'default' attribute for all objects" << "1" << "defaultineds";
        QTest::newRow("clear default") << "Clear 'default' attribute for all objects" << "0" << "defaultineds";
        QTest::newRow("set limit") << "Set 'limit check' attribute for all objects" << "1" << "limitineds";
        QTest::newRow("clear limit") << "Clear 'limit check' attribute for all objects" << "0" << "limitineds";
        QTest::newRow("default in EDS") << "Set 'default in EDS' attribute for all objects to 'as defaultvalue'"
                                        << "1" << "writedefaulttoeds";
        QTest::newRow("clear default EDS") << "Clear 'default EDS' attribute for all objects" << "0"
                                           << "writedefaulttoeds";
    }
    void bulkCommandsSetEverySubObjectOfTheLine()
    {
        QFETCH(QString, command);
        QFETCH(QString, expected);
        QFETCH(QString, fieldName);
        const auto field = [&fieldName](const Sub& sub) { return fieldOf(sub, fieldName); };
        SegmentEditor e;
        // Line 0 holds both values before the command.
        for (quint8 line : {0, 1}) {
            Sub sub;
            e.db.getSubIndexData(line, 0x2000, 1, sub);
            // The opposite of the expected value: 0 when the command sets and 1 when it clears.
            // The command thus has something to change on both lines.
            sub.defaultineds = sub.limitineds = expected != "1";
            // Starts from 2 when 1 is expected, so a command that skips values other than 0 would
            // be noticed; when 0 is expected it starts from 1.
            sub.writedefaulttoeds = expected == "1" ? 2 : 1;
            e.db.addSubIndex(line, 0x2000, 1, sub);
        }
        const QStringList lineOne = e.subValues(1, field);
        // The notices of the preparation have to be handled before the item is marked. Otherwise
        // they could rebuild the tree and the missing mark would prove nothing.
        QCoreApplication::processEvents();
        markOld(e.form->objectItem(0x2000));
        // Created only now, so that it counts the command's notices and not those of the
        // preparation.
        QSignalSpy notices(&e.db, &ObjectDataBase::updateNotify);

        QVERIFY(e.trigger("Device Profile Segment", command));
        const QStringList values = e.subValues(0, field);
        // The condition "1" equal to "1" holds for each row, so this is the number of sub-indices
        // on the line. It keeps the loop below from passing on an empty or incomplete list.
        QCOMPARE(values.size(), e.db.getSubIndicesWhere(0, "1", "1").size());
        for (const QString& value : values)
            QVERIFY2(value.endsWith("=" + expected), qPrintable(value));
        QCOMPARE(e.subValues(1, field), lineOne);
        // One notice, one rebuild of the tree.
        QCOMPARE(notices.size(), 1);
        const auto notice = notices.first().first().value<ObjectDataBase::ChangeSet>();
        QCOMPARE(notice.type, ObjectDataBase::DatabaseReloaded);
        QCOMPARE(notice.line, quint8(0));
        // The rebuild may come later through the event loop, so the check is repeated until it
        // holds or the time is up.
        QTRY_VERIFY(e.form->objectItem(0x2000) && !isOld(e.form->objectItem(0x2000)));
    }

    void managedVariablesKeepSubIndexZeroOfArraysAndRecords()
    {
        SegmentEditor e;
        for (quint16 index : {0x1000, 0x1800, 0x2000, 0x6000}) {
            for (quint8 s : e.db.getSubIndices(0, index, 0)) {
                Sub sub;
                e.db.getSubIndexData(0, index, s, sub);
                // A start value other than 0, so that a sub-index left alone can be told from one
                // that was set.
                sub.implementation = 2;
                e.db.addSubIndex(0, index, s, sub);
            }
        }
        // Started from the manufacturer segment, yet the checks below include 0x1000 and 0x6000:
        // the command covers the whole line.
        QVERIFY(e.trigger("Manufacturer Segment", "Implementation type 'managed variables' for all objects"));
        const QStringList values = e.subValues(0, [](const Sub& s) { return QString::number(s.implementation); });
        for (const char* kept : {"1800.0=2", "2000.0=2", "6000.0=2"})
            QVERIFY2(values.contains(kept), kept);
        // Sub-index 0 of the VAR 0x1000 is its value and is changed, while sub-index 0 of arrays
        // and records keeps its 2.
        for (const char* set : {"1000.0=0", "1800.1=0", "2000.2=0", "6000.1=0"})
            QVERIFY2(values.contains(set), set);
    }

    // The command runs as one statement, however many objects the line has.
    void bulkStatementsDoNotGrowWithTheLine()
    {
        QList<int> statements;
        // The same command on a small and on a large line; the two statement counts are compared
        // at the end.
        for (int objects : {5, 200}) {
            ObjectDataBase db;
            buildCanopenFixture(db);
            QList<ObjectDataBase::SubEntry> entries;
            for (int i = 0; i < objects; ++i) {
                odObject(db, quint16(0x3000 + i), "Value", CANopen::Variable);
                ObjectDataBase::SubEntry entry;
                entry.index = quint16(0x3000 + i);
                entry.data = odSub("Value", 5, "0");
                entries << entry;
            }
            QVERIFY(db.addSubIndices(entries));
            const int subObjects = db.getSubIndicesWhere(0, "1", "1").size();
            // Read after the counting query above, so that only the statements of `runBulk` fall
            // into the difference.
            const int before = db.executedStatementCount();
            // The return value is the number of sub-indices changed. The flag is clear at the
            // start, so the first run changes them all and the second, which finds nothing left to
            // change, returns 0.
            QCOMPARE(SegmentCommands::runBulk(&db, 0, SegmentCommands::SetLimitCheck), subObjects);
            statements << db.executedStatementCount() - before;
            QCOMPARE(SegmentCommands::runBulk(&db, 0, SegmentCommands::SetLimitCheck), 0);
        }
        QCOMPARE(statements.first(), statements.last());
    }

    void aBlockedDatabaseRefusesTheBulkCommand()
    {
        SegmentEditor e;
        const QStringList before = e.subValues(0, limitCheckOf);
        QSignalSpy notices(&e.db, &ObjectDataBase::updateNotify);
        e.db.setBlocked(true);
        // -1 means refused, in contrast to 0, which means that there was nothing to change. No
        // values are written and no notice goes out.
        QCOMPARE(SegmentCommands::runBulk(&e.db, 0, SegmentCommands::SetLimitCheck), -1);
        e.db.setBlocked(false);
        QCOMPARE(e.subValues(0, limitCheckOf), before);
        QCOMPARE(notices.size(), 0);
    }

    void clearSegmentAsksAndRespectsExpertMode_data()
    {
        QTest::addColumn<QString>("segment");
        QTest::addColumn<bool>("expert");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QList<int>>("left");
        const QList<int> all = {0x1000, 0x1005, 0x1800, 0x1A00, 0x2000, 0x6000, 0xA000};
        QTest::newRow("communication, expert") << "Communication Segment" << true << int(QMessageBox::Yes) << true
                                               << QList<int>{0x2000, 0x6000, 0xA000};
        // Without expert mode the entry is disabled for this segment, so no question is asked and
        // all seven objects stay.
        QTest::newRow("communication, no expert")
            << "Communication Segment" << false << int(QMessageBox::Yes) << false << all;
        QTest::newRow("device profile, no expert")
            << "Device Profile Segment" << false << int(QMessageBox::Yes) << false << all;
        // The manufacturer segment can be cleared without expert mode, and only 0x2000 belongs to
        // it here.
        QTest::newRow("manufacturer, no expert")
            << "Manufacturer Segment" << false << int(QMessageBox::Yes) << true
            << QList<int>{0x1000, 0x1005, 0x1800, 0x1A00, 0x6000, 0xA000};
        QTest::newRow("manufacturer, declined") << "Manufacturer Segment" << true << int(QMessageBox::No) << true << all;
        QTest::newRow("network variables") << "Network Variable Segment" << true << int(QMessageBox::Yes) << true
                                           << QList<int>{0x1000, 0x1005, 0x1800, 0x1A00, 0x2000, 0x6000};
    }
    void clearSegmentAsksAndRespectsExpertMode()
    {
        QFETCH(QString, segment);
        QFETCH(bool, expert);
        QFETCH(int, answer);
        QFETCH(bool, enabled);
        QFETCH(QList<int>, left);
        SegmentEditor e;
        e.form->handleExpertMode(expert);
        DialogAnswerer answers;
        // Prepared in the disabled rows too, where it stays unused because no question comes up.
        answers.answers << QMessageBox::StandardButton(answer);
        QCOMPARE(e.trigger(segment, "Clear segment (delete all objects)"), enabled);
        // One question per enabled command, and the next check wants the name of the segment in
        // it.
        QCOMPARE(answers.texts.size(), enabled ? 1 : 0);
        if (enabled)
            QVERIFY2(answers.texts.first().contains(segment), qPrintable(answers.texts.first()));
        QList<int> indices;
        for (quint16 index : e.db.getIndices(0, 0x1000, 0xFFFF))
            indices << index;
        QCOMPARE(indices, left);
        QCOMPARE(e.db.getIndices(1, 0x1000, 0xFFFF).size(), 7);
    }

    void anEmptySegmentCannotBeCleared()
    {
        SegmentEditor e;
        // 0x6000 is the only object of the device profile segment, which is empty without it.
        e.db.deleteIndex(0, 0x6000);
        // Lets the tree take the deletion before the menu is built.
        QCoreApplication::processEvents();
        DialogAnswerer answers;
        QVERIFY(!e.trigger("Device Profile Segment", "Clear segment (delete all objects)"));
        QVERIFY(answers.texts.isEmpty());
    }

    void clearPdosInvalidatesThePdosAndEmptiesTheirMappings()
    {
        // The entry "Clear PDOs" is in the menu only for an NMT master; without this flag
        // `trigger` would end the program.
        SegmentEditor e(true);
        markOld(e.form->objectItem(0x1A00));
        QVERIFY(e.trigger("Communication Segment", "Clear PDOs"));
        Sub cobId;
        QVERIFY(e.db.getSubIndexData(0, 0x1800, 1, cobId));
        // The set bit 31 marks the PDO as not valid. The old COB-ID 0x180 is not kept in the lower
        // bits, but the name of the sub-index is.
        QCOMPARE(cobId.defaultvalue, QStringLiteral("0x80000000"));
        QCOMPARE(cobId.name, QStringLiteral("COB-ID"));
        Sub transmission;
        QVERIFY(e.db.getSubIndexData(0, 0x1800, 2, transmission));
        // Only the COB-ID of the communication parameter changes; the transmission type stays as
        // it was.
        QCOMPARE(transmission.defaultvalue, QStringLiteral("254"));
        // The mapping keeps its sub-indices, but all three values become "0x0", including the
        // number of entries in sub-index 0, and the access becomes "rw".
        for (quint8 s : {0, 1, 2}) {
            Sub entry;
            QVERIFY(e.db.getSubIndexData(0, 0x1A00, s, entry));
            QCOMPARE(entry.defaultvalue, QStringLiteral("0x0"));
            QCOMPARE(entry.accesstype, QStringLiteral("rw"));
        }
        QVERIFY(e.db.getSubIndexData(1, 0x1800, 1, cobId));
        QCOMPARE(cobId.defaultvalue, QStringLiteral("0x180"));
        // Checked without waiting, unlike after the bulk commands: the tree must be rebuilt by the
        // time `trigger` returns.
        QVERIFY(e.form->objectItem(0x1A00) && !isOld(e.form->objectItem(0x1A00)));
    }
};

QTEST_MAIN(TestSegmentCommands)
#include "tst_segmentcommands.moc"
