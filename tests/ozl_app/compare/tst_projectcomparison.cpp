/*
 * Checks the comparison of two project databases without a dialog: which objects, PGNs, CAN-IDs
 * and settings are listed, what state an entry gets and how far the difference count rises. Before
 * a test or data row runs, init() builds one project and loads a saved copy of it as the other, so
 * both start equal and the test's own edits are the differences it expects. The ProjectComparison
 * is created after those edits and asked by line and direction. Its calls add to a count passed by
 * reference, so a test starts from zero wherever it wants a separate figure.
 */
#include "compare/projectcomparison.h"
#include "comparefixture.h"
#include "guitestsupport.h"

#include <QTemporaryDir>
#include <QTest>

using State = ProjectComparison::State;
using Entry = ProjectComparison::Entry;
using namespace comparefixture;


namespace {

// Searches one level of the list; a sub-object's number is not found unless its parent's children
// are passed. Null means "not listed", which the filter tests expect as a proper result. The
// pointer is good as long as the list lives unchanged, so callers keep the list in a local
// variable.
const Entry* find(const QList<Entry>& entries, quint32 number)
{
    for (const Entry& entry : entries) {
        if (entry.number == number)
            return &entry;
    }
    return nullptr;
}
// The entry points into the list: a list that goes at once would leave it dangling.
const Entry* find(QList<Entry>&& entries, quint32 number) = delete;

// Keeps the order of the list, so a comparison with an expected list checks the sorting as well as
// which entries are there.
QList<quint32> numbers(const QList<Entry>& entries)
{
    QList<quint32> all;
    for (const Entry& entry : entries)
        all << entry.number;
    return all;
}

// Every difference of one line and both settings tables.
quint32 countAll(const ProjectComparison& comparison, quint8 line)
{
    quint32 count = 0;
    comparison.objects(line, {}, count);
    for (quint8 direction : {tx, rx}) {
        comparison.pgns(line, direction, count);
        comparison.canIds(line, direction, count);
    }
    comparison.generalSettings(count);
    comparison.j1939Settings(count);
    return count;
}

// Gives the same values apart from the name, so two records made with one name are equal. The
// blank inside the variable name is needed by the test of the blank rule.
ObjectDataBase::SUBINDEX_DATA_T plainSub(const QString& name)
{
    ObjectDataBase::SUBINDEX_DATA_T data;
    data.name = name;
    data.datatype = 7;
    data.defaultvalue = QStringLiteral("1");
    data.varname = QStringLiteral("g value");
    return data;
}

}  // namespace

class TestProjectComparison : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }

    // Runs before every test function and every data row. New databases drop the edits of the test
    // before, and the copy is made last, so what a test changes afterwards exists on one side
    // alone.
    void init()
    {
        mProject = std::make_unique<ObjectDataBase>();
        mOther = std::make_unique<ObjectDataBase>();
        buildProject(*mProject);
        // The file name is the same each time, so the copy of the previous test is overwritten. A
        // failed save or load ends the test here, before it could compare with an empty database.
        QVERIFY(copyProject(*mProject, *mOther, mDir.filePath(QStringLiteral("copy.pxap"))));
    }

    void identicalProjectsHaveNoDifference()
    {
        ProjectComparison comparison(mProject.get(), mOther.get());
        QVERIFY(comparison.isValid());
        QCOMPARE(comparison.lines(), (QList<quint8>{0, 1, 2}));
        for (quint8 line : {0, 1, 2})
            QCOMPARE(countAll(comparison, line), 0u);
        quint32 count = 0;
        const QList<Entry> objects = comparison.objects(0, {}, count);
        // Equal objects are listed too, in ascending order of their index. The length of the list
        // therefore says nothing about the number of differences; that is what the count is for.
        QCOMPARE(numbers(objects), (QList<quint32>{0x1000, 0x1005, 0x1A00, 0x2000, 0xA000}));
        for (const Entry& object : objects) {
            QCOMPARE(object.state, State::Equal);
            for (const Entry& sub : object.children)
                QCOMPARE(sub.state, State::Equal);
        }
        // No null check is needed: the comparison of the numbers above has already ended the test
        // if 0x2000 were absent.
        QCOMPARE(find(objects, 0x2000)->children.size(), 3);
        QCOMPARE(find(objects, 0x2000)->children.at(1).name, QStringLiteral("Output 1"));
        const QList<ProjectComparison::SettingRow> rows = comparison.generalSettings(count);
        // Without this check an empty table would pass the loop below unnoticed.
        QVERIFY(!rows.isEmpty());
        for (const auto& row : rows)
            QVERIFY2(!row.differs, qPrintable(row.item));
    }

    // An object with five sub-objects that only the project has counts 6
    // outside wizard mode; in wizard mode 1 when the EnergyBus template made
    // it, and it is not listed otherwise.
    void objectOnlyInTheProject_data()
    {
        QTest::addColumn<bool>("wizard");
        QTest::addColumn<int>("wizardSource");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<quint32>("count");
        QTest::newRow("normal") << false << 0 << true << 6u;
        QTest::newRow("wizard, template object") << true << 454 << true << 1u;
        QTest::newRow("wizard, own object") << true << 0 << false << 0u;
    }
    void objectOnlyInTheProject()
    {
        QFETCH(bool, wizard);
        QFETCH(int, wizardSource);
        QFETCH(bool, listed);
        QFETCH(quint32, count);
        // Added after init() made the copy, so the other side lacks the object. Outside wizard
        // mode the count is 1 for the object plus 5 for its sub-objects; in wizard mode the object
        // alone counts.
        odObject(*mProject, 0x1A01, QStringLiteral("TPDO2 mapping parameter"), CANopen::Record);
        for (quint8 sub = 0; sub < 5; ++sub) {
            ObjectDataBase::SUBINDEX_DATA_T data = plainSub(QStringLiteral("Entry %1").arg(sub));
            data.wizardsource = quint16(wizardSource);
            QVERIFY(mProject->addSubIndex(0, 0x1A01, sub, data));
        }
        ProjectComparison comparison(mProject.get(), mOther.get());
        quint32 counted = 0;
        // The options are, in this order, wizard mode, expert mode and the TPDO filter. An empty
        // pair of braces, as in the other calls, switches all three off.
        const QList<Entry> objects = comparison.objects(0, {wizard, false, false}, counted);
        QCOMPARE(counted, count);
        const Entry* object = find(objects, 0x1A01);
        QCOMPARE(object != nullptr, listed);
        // The row that expects no entry is finished here; the checks below would dereference null.
        if (!object)
            return;
        QCOMPARE(object->state, State::Current);
        QCOMPARE(object->name, QStringLiteral("TPDO2 mapping parameter"));
        QCOMPARE(object->children.size(), 5);
        for (const Entry& sub : object->children)
            QCOMPARE(sub.state, State::Current);
    }

    // A sub-object added on one side counts twice: once itself and once for the object, whose list
    // of sub-indexes is no longer the same. Number 3 follows the existing sub-indexes, so it is
    // the last child.
    void subObjectOnlyInTheOtherCountsOutsideWizardMode()
    {
        QVERIFY(mOther->addSubIndex(0, 0x2000, 3, plainSub(QStringLiteral("Output 3"))));
        ProjectComparison comparison(mProject.get(), mOther.get());
        quint32 normal = 0;
        const QList<Entry> entries = comparison.objects(0, {}, normal);
        const Entry* object = find(entries, 0x2000);
        QVERIFY(object);
        // The object differs (other sub-index list) and the sub-object is new.
        QCOMPARE(normal, 2u);
        QCOMPARE(object->state, State::Different);
        QCOMPARE(object->children.last().state, State::Other);
        QCOMPARE(object->children.last().name, QStringLiteral("Output 3"));
        // A fresh counter, since the call would otherwise add to the 2 found before and the
        // expected 0 could not be seen.
        quint32 wizard = 0;
        comparison.objects(0, {true, false, false}, wizard);
        QCOMPARE(wizard, 0u);  // 0x2000 lies in the part the wizard leaves out
    }

    // One field of sub-object 0x1005/0 changed on the other side: equal or
    // different under the full rule and under the wizard's reduced rule.
    void subObjectRules_data()
    {
        // The full rule applies outside wizard mode, the reduced one inside it. The reduced rule
        // passes over the current value, description and metadata; both rules pass over the
        // denotation and the blanks in a variable name, and both tell names apart by case.
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("fullEqual");
        QTest::addColumn<bool>("reducedEqual");
        QTest::newRow("blanks of the variable name") << "varname" << true << true;
        QTest::newRow("denotation") << "denotation" << true << true;
        QTest::newRow("current value") << "currentvalue" << false << true;
        QTest::newRow("description") << "description" << false << true;
        QTest::newRow("metadata") << "metadata" << false << true;
        QTest::newRow("default value") << "defaultvalue" << false << false;
        QTest::newRow("name in case only") << "name" << false << false;
        QTest::newRow("access type") << "accesstype" << false << false;
    }
    void subObjectRules()
    {
        QFETCH(QString, field);
        QFETCH(bool, fullEqual);
        QFETCH(bool, reducedEqual);
        ObjectDataBase::SUBINDEX_DATA_T mine = plainSub(QStringLiteral("COB-ID SYNC"));
        // Both sides are written from the same record, so the field chosen by the row is the one
        // thing in which they can differ.
        QVERIFY(mProject->addSubIndex(0, 0x1005, 0, mine));
        ObjectDataBase::SUBINDEX_DATA_T theirs = mine;
        // Blanks at the ends and runs of blanks are not to matter: "  g   value " has to match "g
        // value" from plainSub().
        if (field == "varname")
            theirs.varname = QStringLiteral("  g   value ");
        else if (field == "denotation")
            theirs.denotation = QStringLiteral("SYNC");
        else if (field == "currentvalue")
            theirs.currentvalue = QStringLiteral("0x80");
        else if (field == "description")
            theirs.description = QStringLiteral("text");
        else if (field == "metadata")
            theirs.metadata.insert(QStringLiteral("key"), QStringLiteral("value"));
        else if (field == "defaultvalue")
            theirs.defaultvalue = QStringLiteral("2");
        else if (field == "name")
            theirs.name = QStringLiteral("COB-ID Sync");
        else if (field == "accesstype")
            theirs.accesstype = QStringLiteral("rw");
        QVERIFY(mOther->addSubIndex(0, 0x1005, 0, theirs));

        ProjectComparison comparison(mProject.get(), mOther.get());
        for (const bool wizard : {false, true}) {
            for (const bool expert : {false, true}) {
                // Expert mode is tested within wizard mode alone. That leaves three runs: normal,
                // wizard, and wizard with expert, where the last two must follow the same reduced
                // rule.
                if (expert && !wizard)
                    continue;
                quint32 count = 0;
                const QList<Entry> entries = comparison.objects(0, {wizard, expert, false}, count);
                const Entry* object = find(entries, 0x1005);
                QVERIFY(object);
                const bool equal = wizard ? reducedEqual : fullEqual;
                QCOMPARE(object->children.at(0).state, equal ? State::Equal : State::Different);
                QCOMPARE(object->state, equal ? State::Equal : State::Different);
                // The differing sub-object and its object count one each. Wizard mode makes no
                // exception here, unlike for an object that one side lacks, which counts 1 in
                // total.
                QCOMPARE(count, equal ? 0u : 2u);
            }
        }
    }

    // The mark is taken from the other side's record here, as the project's record is left alone.
    // The default value changes along with the flag so that the sub-object really is different;
    // sub-index 0 shows that its neighbours stay unmarked.
    void aDifferentSubObjectChangedByTheUserIsMarked()
    {
        ObjectDataBase::SUBINDEX_DATA_T data;
        // Reads the stored record first, so that writing it back changes nothing but the two
        // fields set below.
        QVERIFY(mOther->getSubIndexData(0, 0x2000, 1, data));
        data.defaultvalue = QStringLiteral("5");
        data.changedbyuser = true;
        QVERIFY(mOther->addSubIndex(0, 0x2000, 1, data));
        ProjectComparison comparison(mProject.get(), mOther.get());
        quint32 count = 0;
        const QList<Entry> entries = comparison.objects(0, {}, count);
        const Entry* object = find(entries, 0x2000);
        QVERIFY(object);
        QVERIFY(object->children.at(1).changedByUser);
        QVERIFY(!object->children.at(0).changedByUser);
    }

    // In wizard mode the manufacturer segment up to 0x5FFE is left out, and
    // PDO objects are listed only where one side has the PDO's device class.
    void wizardFilters_data()
    {
        // The rows sit on the edges of the rules: 0x5FFE is the last index left out and 0x5FFF the
        // first one listed. The device class is matched by case, so "rpdo" lets 0x1400 in and
        // "RPDO" does not. 0x1800 needs its class "tpdo" only when the TPDO filter is on, while
        // 0x1400 needs "rpdo" with that filter off.
        QTest::addColumn<quint16>("index");
        QTest::addColumn<QString>("deviceClass");
        QTest::addColumn<bool>("filterTpdo");
        QTest::addColumn<bool>("listed");
        QTest::newRow("0x5FFF") << quint16(0x5FFF) << "" << false << true;
        QTest::newRow("0x2001") << quint16(0x2001) << "" << false << false;
        QTest::newRow("0x5FFE") << quint16(0x5FFE) << "" << false << false;
        QTest::newRow("0x1400 without class") << quint16(0x1400) << "" << false << false;
        QTest::newRow("0x1400 rpdo") << quint16(0x1400) << "rpdo" << false << true;
        QTest::newRow("0x1400 RPDO") << quint16(0x1400) << "RPDO" << false << false;
        QTest::newRow("0x1800 unfiltered") << quint16(0x1800) << "" << false << true;
        QTest::newRow("0x1800 filtered") << quint16(0x1800) << "" << true << false;
        QTest::newRow("0x1800 filtered tpdo") << quint16(0x1800) << "tpdo" << true << true;
    }
    void wizardFilters()
    {
        QFETCH(quint16, index);
        QFETCH(QString, deviceClass);
        QFETCH(bool, filterTpdo);
        QFETCH(bool, listed);
        ObjectDataBase::INDEX_DATA_T object;
        object.name = QStringLiteral("New object");
        object.device_class = deviceClass;
        // Written to the other side alone, so a listed object has the state Other. In wizard mode
        // it counts 1 although its sub-object is new as well.
        QVERIFY(mOther->addIndex(0, index, object));
        QVERIFY(mOther->addSubIndex(0, index, 0, plainSub(QStringLiteral("Value"))));
        ProjectComparison comparison(mProject.get(), mOther.get());
        quint32 count = 0;
        const QList<Entry> entries = comparison.objects(0, {true, false, filterTpdo}, count);
        const Entry* entry = find(entries, index);
        QCOMPARE(entry != nullptr, listed);
        QCOMPARE(count, listed ? 1u : 0u);
        if (entry) {
            QCOMPARE(entry->state, State::Other);
            QCOMPARE(entry->children.at(0).state, State::Other);
        }
    }

    // Mixes every state in one line and checks it with a single count, so an entry counted twice
    // or missed shows up in the total. The receive direction is left equal apart from the address
    // claim, which must not appear there either.
    void pgnsAndTheirParameters()
    {
        // Only the other side: a PGN, and an SPN of a shared PGN.
        addPgn(*mOther, 1, 0xFECA, tx, QStringLiteral("DM1"));
        mOther->addSPN(1, 0xFECA, tx, 1213, spn(0, QStringLiteral("Lamp")));
        mOther->addSPN(1, 0xFEF1, tx, 69, spn(2, QStringLiteral("Two speed axle")));
        // Only the project: a PGN with three SPNs.
        addPgn(*mProject, 1, 0xFE00, tx, QStringLiteral("Own"));
        for (quint32 s = 0; s < 3; ++s)
            mProject->addSPN(1, 0xFE00, tx, 900 + s, spn(quint8(s), QStringLiteral("Own %1").arg(s)));
        // Both, different: an SPN's name.
        mOther->addSPN(1, 0xFEF2, tx, 184, spn(1, QStringLiteral("Fuel economy")));
        // The address claim differs but is never listed.
        addPgn(*mOther, 1, 0xEE00, tx, QStringLiteral("Renamed claim"));
        addPgn(*mOther, 1, 0xEE00, rx, QStringLiteral("Claim received"));

        ProjectComparison comparison(mProject.get(), mOther.get());
        quint32 count = 0;
        const QList<Entry> transmit = comparison.pgns(1, tx, count);
        QCOMPARE(numbers(transmit), (QList<quint32>{0xFE00, 0xFECA, 0xFEF1, 0xFEF2}));
        const Entry* own = find(transmit, 0xFE00);
        QCOMPARE(own->state, State::Current);
        QCOMPARE(own->children.size(), 3);
        const Entry* dm1 = find(transmit, 0xFECA);
        QCOMPARE(dm1->state, State::Other);
        QCOMPARE(dm1->name, QStringLiteral("DM1"));
        QCOMPARE(dm1->children.at(0).state, State::Other);
        // The children follow the position of the SPN and not its number: 84 sits at position 0
        // and 70 at position 1. SPN 69, which the project lacks, comes after them.
        const Entry* cruise = find(transmit, 0xFEF1);
        QCOMPARE(cruise->state, State::Different);
        // The project's position order, then what only the other side has.
        QCOMPARE(numbers(cruise->children), (QList<quint32>{84, 70, 69}));
        QCOMPARE(cruise->children.at(2).state, State::Other);
        const Entry* fuel = find(transmit, 0xFEF2);
        QCOMPARE(fuel->children.at(1).state, State::Different);
        // A differing entry shows the name from the other side; the project still calls it
        // "Instantaneous fuel economy".
        QCOMPARE(fuel->children.at(1).name, QStringLiteral("Fuel economy"));
        // 4 (own PGN + 3 SPNs) + 2 (DM1 + SPN) + 2 (0xFEF1 + SPN 69) + 2 (0xFEF2 + SPN 184)
        QCOMPARE(count, 10u);
        // Counted apart from the transmit direction, so that the zero below speaks for the receive
        // PGNs alone.
        quint32 received = 0;
        QCOMPARE(numbers(comparison.pgns(1, rx, received)), (QList<quint32>{0xFEE5}));
        QCOMPARE(received, 0u);
    }

    void canIdsAndTheirDataElements()
    {
        addCanId(*mProject, 2, 0x182, tx, QStringLiteral("Own"));
        for (quint8 e = 0; e < 3; ++e)
            mProject->addDataElement(2, 0x182, tx, e, element(e, QStringLiteral("Own %1").arg(e)));
        ObjectDataBase::DataElement changed = element(1, QStringLiteral("Error"));
        // The name stays "Error"; a changed variable name is enough to make the data element
        // different.
        changed.varname = QStringLiteral("g_error");
        mOther->addDataElement(2, 0x181, tx, 1, changed);
        ProjectComparison comparison(mProject.get(), mOther.get());
        quint32 count = 0;
        const QList<Entry> transmit = comparison.canIds(2, tx, count);
        QCOMPARE(numbers(transmit), (QList<quint32>{0x181, 0x182}));
        QCOMPARE(find(transmit, 0x181)->state, State::Different);
        QCOMPARE(find(transmit, 0x181)->children.at(1).state, State::Different);
        QCOMPARE(find(transmit, 0x182)->state, State::Current);
        // The first 2 are CAN-ID 0x181 and its data element 1, the 4 are CAN-ID 0x182 and its
        // three data elements.
        QCOMPARE(count, 2u + 4u);
    }

    void settingsRows_data()
    {
        QTest::addColumn<QString>("mine");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<bool>("differs");
        // An empty value and "0" count as the same, whichever side has which. Other values are
        // compared exactly, with case and with a quote character, which also has to survive being
        // stored.
        QTest::newRow("zero and empty") << "0" << "" << false;
        QTest::newRow("empty and zero") << "" << "0" << false;
        QTest::newRow("equal") << "7" << "7" << false;
        QTest::newRow("different") << "1" << "0" << true;
        QTest::newRow("case") << "abc" << "ABC" << true;
        QTest::newRow("quote") << "it's" << "its" << true;
    }
    void settingsRows()
    {
        QFETCH(QString, mine);
        QFETCH(QString, theirs);
        QFETCH(bool, differs);
        QVERIFY(mProject->setGeneralSetting(QStringLiteral("testitem"), mine));
        QVERIFY(mOther->setGeneralSetting(QStringLiteral("testitem"), theirs));
        // The rows follow the items of the project: a setting that the other side alone has is
        // neither listed nor counted.
        QVERIFY(mOther->setGeneralSetting(QStringLiteral("otheronly"), QStringLiteral("1")));
        QVERIFY(mProject->setJ1939Setting(QStringLiteral("testitem"), mine));
        QVERIFY(mOther->setJ1939Setting(QStringLiteral("testitem"), theirs));
        ProjectComparison comparison(mProject.get(), mOther.get());
        for (const bool general : {true, false}) {
            quint32 count = 0;
            const QList<ProjectComparison::SettingRow> rows =
                general ? comparison.generalSettings(count) : comparison.j1939Settings(count);
            QCOMPARE(count, differs ? 1u : 0u);
            // The loop would pass silently if the item had no row, so its appearance is recorded
            // and checked afterwards.
            bool seen = false;
            for (const auto& row : rows) {
                QVERIFY(row.item != QLatin1String("otheronly"));
                if (row.item == QLatin1String("testitem")) {
                    seen = true;
                    QCOMPARE(row.current, mine);
                    QCOMPARE(row.other, theirs);
                    QCOMPARE(row.differs, differs);
                }
            }
            QVERIFY(seen);
        }
    }

    // A run reads each table once: ten times the rows, the same statements.
    void statementsDoNotGrowWithTheRows()
    {
        // Returns how many statements both databases executed during one full comparison of a
        // project with the given number of extra objects and PGNs. A negative value reports a
        // failed preparation: -1 when the copy could not be made, -2 when the comparison did not
        // count as expected.
        const auto statements = [this](int objects) {
            ObjectDataBase project;
            ObjectDataBase other;
            buildProject(project);
            for (int i = 0; i < objects; ++i) {
                const quint16 index = quint16(0x3000 + i);
                odObject(project, index, QStringLiteral("Object %1").arg(i), CANopen::Array);
                for (quint8 sub = 0; sub < 4; ++sub)
                    project.addSubIndex(0, index, sub, plainSub(QStringLiteral("Entry %1").arg(sub)));
                addPgn(project, 1, quint32(0x10000 + i), tx, QStringLiteral("PGN %1").arg(i));
                project.addSPN(1, quint32(0x10000 + i), tx, quint32(5000 + i), spn(0, QStringLiteral("SPN")));
            }
            project.updatePGNMappingCounts();
            if (!copyProject(project, other, mDir.filePath(QStringLiteral("rows%1.pxap").arg(objects))))
                return -1;
            // Changed after the copy, so the comparison has a known difference to find. Without
            // one, a comparison that read nothing would also look cheap.
            project.setGeneralSetting(QStringLiteral("co_node_id"), QStringLiteral("4,5,6"));
            // Taken after building, saving and loading, whose statements do grow with the rows and
            // must not enter the result.
            const int before = project.executedStatementCount() + other.executedStatementCount();
            quint32 count = 0;
            {
                ProjectComparison comparison(&project, &other);
                for (const quint8 line : comparison.lines())
                    count += countAll(comparison, line);
            }
            if (count != 3)  // the setting, in each of the three line rounds
                return -2;
            return project.executedStatementCount() + other.executedStatementCount() - before;
        };
        const int small = statements(10);
        // Excludes the two error codes and a counter that stands still; otherwise two equal
        // failures would pass the comparison below.
        QVERIFY(small > 0);
        QCOMPARE(statements(100), small);
    }

    // With one database missing, the queries return empty lists and leave the count alone instead
    // of failing, so a caller may ask without checking isValid() first.
    void aMissingDatabaseComparesNothing()
    {
        ProjectComparison comparison(mProject.get(), nullptr);
        QVERIFY(!comparison.isValid());
        quint32 count = 0;
        QVERIFY(comparison.objects(0, {}, count).isEmpty());
        QVERIFY(comparison.pgns(1, tx, count).isEmpty());
        QVERIFY(comparison.generalSettings(count).isEmpty());
        QVERIFY(comparison.lines().isEmpty());
        QCOMPARE(count, 0u);
    }

private:
    // One directory serves the whole run and is removed with the test object.
    QTemporaryDir mDir;
    // The comparisons get plain pointers to these two. They are local to the tests, so they are
    // gone before init() replaces the databases.
    std::unique_ptr<ObjectDataBase> mProject;
    std::unique_ptr<ObjectDataBase> mOther;
};

QTEST_MAIN(TestProjectComparison)
#include "tst_projectcomparison.moc"
