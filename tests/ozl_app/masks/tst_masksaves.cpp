/*
 * Drives the masks without a user and checks what their saves do to a project database. Two tables
 * of named edits, maskEdits() and serviceEdits(), feed both kinds of test: one applies a single
 * edit and compares text dumps taken before and after, the other applies a whole table to one
 * database, generates C code from it and checks the syntax. Further tests run a complete SRDO
 * generation and follow a save and its undo in the main window. The application name is shared by
 * the whole process, so code that switches it has to set it back.
 */
#include "ccompiler.h"
#include "guitestsupport.h"
#include "maskfixture.h"
#include "objdictfixture.h"
#include "projectbuilder.h"
#include "testfixtures.h"
#include "textformfixture.h"
#include "generationrun.h"

#include "masks/communicationservicemasks.h"
#include "masks/heartbeatconsumermaskform.h"
#include "masks/mpdolistmask.h"
#include "masks/nmt_1f80_maskform.h"
#include "masks/nmt_1f81_maskform.h"
#include "masks/objectclassfactory.h"
#include "masks/objectmasks.h"
#include "masks/pdocommparammask.h"
#include "masks/pdomappingmaskform.h"
#include "masks/pdoservicemaskform.h"
#include "masks/singlevaluemask.h"
#include "masks/srdoservicemaskform.h"
#include "masks/versioninformationmaskform.h"
#include "framework/pageroles.h"
#include "objectdictionary/indexform.h"
#include "shell/pxamainwindowform.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBox>

#include <functional>
#include <memory>

namespace {

using Edit = std::function<void(BaseObjectMask*)>;
using Keys = QSet<QString>;

// Casts a mask to the class an edit expects. A mismatch ends the whole test program through
// qFatal() instead of yielding null, which is why the edits use the result without a check.
template <typename Form>
Form* as(BaseObjectMask* mask)
{
    auto* form = qobject_cast<Form*>(mask);
    if (!form)
        qFatal("unexpected mask class %s", mask->metaObject()->className());
    return form;
}

// Finds the first row whose first two cells show the given index and sub-index. The comparison is
// on the displayed text, so "0x6200" matches only a cell written exactly that way; -1 means no
// such row.
int rowOf(QTableWidget* table, const QString& index, const QString& sub)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0)->text() == index && table->item(row, 1)->text() == sub)
            return row;
    }
    return -1;
}

// The edits of the masks, each with the rows of SubObjects0 it changes
// ("index/sub" in hexadecimal). An empty edit is a save without an edit.
struct MaskEdit
{
    quint16 index;
    Edit edit;
    // The complete set, not a selection: one row more or less fails the test. The index is in
    // lower case because rowKey() formats it so, as in "1a00/2".
    QStringList changed;
};

// Keyed by the name of the test row, so names must be unique; a second insert with the same name
// would replace the first. The map also sorts by name, and that is the order in which
// theSavedProjectCompiles() applies the edits to one database.
QMap<QString, MaskEdit> maskEdits()
{
    QMap<QString, MaskEdit> edits;
    // Builds an edit that remembers its value, for the masks that consist of a single spin box.
    const auto spin = [](int value) {
        return [value](BaseObjectMask* mask) { as<SingleValueMask>(mask)->spValue->setValue(value); };
    };
    edits.insert("0x1006 unchanged", {0x1006, {}, {}});
    edits.insert("0x1006 period", {0x1006, spin(20000), {"1006/0"}});
    edits.insert("0x1017 unchanged", {0x1017, {}, {}});
    edits.insert("0x1017 time", {0x1017, spin(250), {"1017/0"}});
    edits.insert("0x1016 unchanged", {0x1016, {}, {}});
    // Row 1 is made current before addEntry(). Subs 1 and 2 must stay as they are; only sub 3 and
    // the count in sub 0 change.
    edits.insert("0x1016 consumer added", {0x1016,
                                           [](BaseObjectMask* mask) {
                                               auto* form = as<HeartbeatConsumerMaskForm>(mask);
                                               form->tblConsumer->setCurrentCell(1, 0);
                                               form->addEntry();
                                           },
                                           {"1016/0", "1016/3"}});
    edits.insert("0x1030 unchanged", {0x1030, {}, {}});
    // Table rows count from 0 and the entries from sub 1, so row 1 is sub 2. Sub 0 stays, as no
    // entry is added.
    edits.insert("0x1030 version", {0x1030,
                                    [](BaseObjectMask* mask) {
                                        as<VersionInformationMaskForm>(mask)->tblVersion->item(1, 3)->setText("2");
                                    },
                                    {"1030/2"}});
    edits.insert("0x1400 unchanged", {0x1400, {}, {}});
    // featureCheck() takes the sub-index of the feature, here 5. Switching it off also touches sub
    // 0.
    edits.insert("0x1400 event timer off", {0x1400,
                                            [](BaseObjectMask* mask) {
                                                as<PdoCommParamMask>(mask)->featureCheck(5)->setChecked(false);
                                            },
                                            {"1400/0", "1400/5"}});
    // The inhibit time the box shows unchanged keeps its stored "1005".
    edits.insert("0x1800 unchanged", {0x1800, {}, {}});
    // The transmission type is chosen by its value, since the position of an item in the box need
    // not equal that value. It is stored in sub 2, the SYNC start value in sub 6.
    edits.insert("0x1800 cyclic with SYNC start", {0x1800,
                                                   [](BaseObjectMask* mask) {
                                                       auto* form = as<PdoCommParamMask>(mask);
                                                       BaseObjectMask::selectComboItemByValue(form->cbTransmissionType,
                                                                                              1);
                                                       form->featureCheck(6)->setChecked(true);
                                                       form->featureSpin(6)->setValue(2);
                                                   },
                                                   {"1800/0", "1800/2", "1800/6"}});
    edits.insert("0x1600 unchanged", {0x1600, {}, {}});
    // addMappableObject() works on the selected rows, so the object is looked up and selected
    // first. It lands in sub 2, behind the entry already mapped.
    edits.insert("0x1600 output added", {0x1600,
                                         [](BaseObjectMask* mask) {
                                             auto* form = as<PdoMappingMaskForm>(mask);
                                             maskfixture::selectRows(form->tblMappableObjects,
                                                        {rowOf(form->tblMappableObjects, "0x6200", "2")});
                                             form->addMappableObject();
                                         },
                                         {"1600/0", "1600/2"}});
    edits.insert("0x1A00 unchanged", {0x1A00, {}, {}});
    // Removing the first of two entries moves the second up, so sub 1 changes along with sub 2 and
    // the count in sub 0.
    edits.insert("0x1A00 entry removed", {0x1A00,
                                          [](BaseObjectMask* mask) {
                                              auto* form = as<PdoMappingMaskForm>(mask);
                                              maskfixture::selectRows(form->tblMappedObjects, {0});
                                              form->deleteMappedObject();
                                          },
                                          {"1a00/0", "1a00/1", "1a00/2"}});
    // Swapping two entries changes subs 1 and 2 but not their number; the change of sub 0 comes
    // from the combo box and the active mapping.
    edits.insert("0x1A00 reversed and dynamic", {0x1A00,
                                                 [](BaseObjectMask* mask) {
                                                     auto* form = as<PdoMappingMaskForm>(mask);
                                                     maskfixture::selectRows(form->tblMappedObjects, {0, 1});
                                                     form->reverseMappedObjects();
                                                     form->comboBox->setCurrentIndex(1);
                                                     form->spActiveMapping->setValue(2);
                                                 },
                                                 {"1a00/0", "1a00/1", "1a00/2"}});
    edits.insert("0x1381 unchanged", {0x1381, {}, {}});
    edits.insert("0x1F80 unchanged", {0x1F80, {}, {}});
    // The flags share the one value in sub 0, so a single check box changes a single row.
    edits.insert("0x1F80 flag", {0x1F80,
                                 [](BaseObjectMask* mask) { as<NMT_1F80_MaskForm>(mask)->checkBoxes().at(3)->setChecked(true); },
                                 {"1f80/0"}});
    edits.insert("0x1F81 unchanged", {0x1F81, {}, {}});
    // Unlike the heartbeat consumer above, one added node reaches two entries, subs 2 and 3,
    // besides sub 0.
    edits.insert("0x1F81 node added", {0x1F81,
                                       [](BaseObjectMask* mask) {
                                           auto* form = as<NMT_1F81_MaskForm>(mask);
                                           form->tableWidget->setCurrentCell(0, 0);
                                           form->addEntry();
                                       },
                                       {"1f81/0", "1f81/2", "1f81/3"}});
    edits.insert("0x1FA0 unchanged", {0x1FA0, {}, {}});
    // The button slot has to run first: it creates row 1, and item() returns null for cells of a
    // row that does not exist. Row 1 is stored as sub 2.
    edits.insert("0x1FA0 entry added", {0x1FA0,
                                        [](BaseObjectMask* mask) {
                                            auto* form = as<MpdoListMask>(mask);
                                            form->on_btnAdd_clicked();
                                            form->table->item(1, 0)->setText("0x6000");
                                            form->table->item(1, 1)->setText("3");
                                            form->table->item(1, 2)->setText("1");
                                        },
                                        {"1fa0/0", "1fa0/2"}});
    edits.insert("0x1FD0 unchanged", {0x1FD0, {}, {}});
    // Changes a cell of an existing entry, so only sub 1 is written and the count in sub 0 stays.
    edits.insert("0x1FD0 sender node", {0x1FD0,
                                        [](BaseObjectMask* mask) { as<MpdoListMask>(mask)->table->item(0, 5)->setText("7"); },
                                        {"1fd0/1"}});
    return edits;
}

// The service masks, each with its choices and the objects it adds.
struct ServiceEdit
{
    QString service;
    Edit edit;
    QList<quint16> added;
};

// Sorted and keyed by name like maskEdits(). An entry without an edit saves the mask with the
// choices it starts with.
QMap<QString, ServiceEdit> serviceEdits()
{
    QMap<QString, ServiceEdit> edits;
    // PDO numbers count from 1 and object indexes from 0: number 2 with a count of 3 means PDOs 2,
    // 3 and 4, thus 0x1801 to 0x1803 for communication and 0x1A01 to 0x1A03 for mapping.
    edits.insert("PDO transmit 2 to 4", {"PDO",
                                         [](BaseObjectMask* mask) {
                                             auto* form = as<PDOServiceMaskForm>(mask);
                                             form->cbType->setCurrentIndex(1);
                                             form->edtNumber->setText("2");
                                             form->spCount->setValue(3);
                                             form->cbEvent->setChecked(true);
                                             form->spEvent->setValue(100);
                                         },
                                         {0x1801, 0x1802, 0x1803, 0x1A01, 0x1A02, 0x1A03}});
    // Both objects are already in the project, so this case goes through the overwrite question
    // that applyService() has answered.
    edits.insert("PDO receive 1 replaced", {"PDO", {}, {0x1400, 0x1600}});
    edits.insert("Heartbeat consumers", {"Heartbeat",
                                         [](BaseObjectMask* mask) {
                                             auto* form = as<HeartbeatServiceMaskForm>(mask);
                                             form->rbCon->setChecked(true);
                                             form->spCon->setValue(3);
                                             form->spConTime->setValue(1000);
                                         },
                                         {0x1016}});
    edits.insert("Heartbeat producer", {"Heartbeat",
                                        [](BaseObjectMask* mask) {
                                            as<HeartbeatServiceMaskForm>(mask)->rbProd->setChecked(true);
                                            as<HeartbeatServiceMaskForm>(mask)->spProd->setValue(200);
                                        },
                                        {0x1017}});
    // click() is used rather than setChecked() because it also emits clicked(), as a user's choice
    // would.
    edits.insert("SYNC producer", {"SYNC",
                                   [](BaseObjectMask* mask) { as<SyncServiceMaskForm>(mask)->rbProd->click(); },
                                   {0x1005, 0x1006}});
    edits.insert("Node guarding", {"Node Guarding",
                                   [](BaseObjectMask* mask) {
                                       as<NodeGuardingServiceMaskForm>(mask)->spGuardTime->setValue(100);
                                       as<NodeGuardingServiceMaskForm>(mask)->spLifeTime->setValue(3);
                                   },
                                   {0x100C, 0x100D}});
    edits.insert("Time stamp", {"Time Stamp", {}, {0x1012}});
    // Two objects result: 0x1014 for the producer and 0x1015 for the inhibit time that is checked
    // and set here.
    edits.insert("Emergency producer", {"Emergency",
                                        [](BaseObjectMask* mask) {
                                            auto* form = as<EmergenyServiceMaskForm>(mask);
                                            form->rbProducer->click();
                                            form->cbInhibit->setChecked(true);
                                            form->spInhibit->setValue(10);
                                        },
                                        {0x1014, 0x1015}});
    edits.insert("Emergency consumers", {"Emergency",
                                         [](BaseObjectMask* mask) {
                                             auto* form = as<EmergenyServiceMaskForm>(mask);
                                             form->rbConsumer->click();
                                             form->spConCount->setValue(2);
                                         },
                                         {0x1028}});
    edits.insert("NMT inhibit time", {"NMT master inhibit time",
                                      [](BaseObjectMask* mask) { as<NMTMasterMaskForm>(mask)->spNmtInhibit->setValue(1000); },
                                      {0x102A}});
    // Each client takes an object of its own, counted up from 0x1280.
    edits.insert("SDO clients", {"SDO Client",
                                 [](BaseObjectMask* mask) { as<SDOClientMaskForm>(mask)->spNumber->setValue(2); },
                                 {0x1280, 0x1281}});
    // SRDO 1 gets its COB-IDs as node-ID formulas ("0xff + 2 * $NODEID"),
    // SRDO 2 is not valid yet.
    edits.insert("SRDOs with GFC", {"SRDO",
                                    [](BaseObjectMask* mask) {
                                        auto* form = as<SRDOServiceMaskForm>(mask);
                                        form->edtNumber->setText("1");
                                        form->spCount->setValue(2);
                                        form->chGFC->setChecked(true);
                                    },
                                    {0x1300, 0x1301, 0x1302, 0x1381, 0x1382, 0x13FE, 0x13FF}});
    return edits;
}

void applyService(ObjectDataBase& db, const ServiceEdit& edit)
{
    std::unique_ptr<BaseObjectMask> mask(ObjectMasks::createServiceMask(edit.service, nullptr));
    QVERIFY(mask);
    mask->setDatabase(&db);
    mask->setLine(0);
    // Service mode is off in a new mask, so it is switched on here, ahead of both the load and the
    // save.
    mask->setServiceMode(true);
    QVERIFY(mask->loadData());
    if (edit.edit)
        edit.edit(mask.get());
    DialogAnswerer answers;  // every overwrite question answered OK
    // The edition that adds services (and opens the CANopen new-project template).
    const QString edition = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("CANopen Varnafold"));
    // The result is kept and checked only after the name is restored. QVERIFY returns on failure,
    // and a check at this point would leave the switched name to the tests that follow.
    const bool saved = mask->saveData();
    QCoreApplication::setApplicationName(edition);
    QVERIFY(saved);
}

// The object index of a changed row of Objects0 or SubObjects0; -1 for a
// row of any other table.
int objectOf(const QString& key)
{
    // Two patterns are needed because rowKey() shortens sub-object rows. "SubObjects0 1a00/1"
    // carries the index in hexadecimal, a row of Objects0 carries it in decimal as
    // "objectindex=6656"; both give 0x1A00.
    static const QRegularExpression row(QStringLiteral("^(?:Sub)?Objects0 .*objectindex=(\\d+)"));
    static const QRegularExpression sub(QStringLiteral("^SubObjects0 ([0-9a-f]+)/"));
    const QRegularExpressionMatch subMatch = sub.match(key);
    if (subMatch.hasMatch())
        return int(subMatch.captured(1).toUInt(nullptr, 16));
    const QRegularExpressionMatch rowMatch = row.match(key);
    return rowMatch.hasMatch() ? int(rowMatch.captured(1).toUInt()) : -1;
}

// Lines 0 and 1: the object dictionary fixture with the masks' objects;
// line 2 J1939 with a PGN; UDS services and settings of every kind.
bool buildProject(ObjectDataBase& db, bool withJ1939Line)
{
    if (!ObjDictFixture::buildProject(db, 2))
        return false;
    // Both lines get the same objects, so a save that reached the wrong line would show up in the
    // dump.
    for (quint8 line : {0, 1}) {
        if (!maskfixture::addApplicationObjects(db, line) || !maskfixture::addCommunicationObjects(db, line))
            return false;
    }
    ProjectBuilder project(db, ProjectBuilder::Existing::Project);
    project.udsServices(0, {{0x10, QStringLiteral("1,2"), QStringLiteral("0")}})
        .j1939(QStringLiteral("startaddress"), QStringLiteral("0x80"))
        .misc(QStringLiteral("note"), QStringLiteral("kept"));
    // The comparison tests ask for the J1939 line to have foreign rows that must not change; the
    // tests that generate code or open the window go without it.
    if (withJ1939Line)
        project.line(2, LineKind::J1939).pgn(2, Tx, 65262, QStringLiteral("Engine Temperature"),
                                             {TestSpn::managed(110, 7)});
    // setDescriptionSetting() takes no line itself, so the line is selected first.
    db.setDescriptionLine(0);
    db.setDescriptionSetting(QStringLiteral("Dummy0005"), QStringLiteral("1"));
    // The builder calls above return the builder for chaining, so a failure among them is only
    // reported here.
    return project.ok();
}

void applyEdit(ObjectDataBase& db, const MaskEdit& edit)
{
    std::unique_ptr<BaseObjectMask> mask(ObjectClassFactory::createMask(edit.index, 0x191, nullptr));
    QVERIFY(mask);
    mask->setLine(0);
    mask->setDatabase(&db);
    QVERIFY(mask->loadData());
    if (edit.edit)
        edit.edit(mask.get());
    QVERIFY(mask->saveData());
    // Saving again without a further edit changes nothing more.
    const auto between = textform::dumpDatabase(db);
    // Loading again makes the mask read what it has just written, so a value that is rounded or
    // rewritten on its way through the widgets appears as a difference.
    QVERIFY(mask->loadData());
    QVERIFY(mask->saveData());
    QCOMPARE(textform::dumpDatabase(db), between);
}

// "<table> <index>/<sub>" of a sub-object row, "<table> <row>" otherwise.
QString rowKey(const QString& table, const QString& row)
{
    // A SubObjects0 row with "objectindex=6656|subindex=1" becomes "SubObjects0 1a00/1". Rows
    // lacking this pair keep their whole text, so the key still shows what changed.
    static const QRegularExpression key(QStringLiteral("objectindex=(\\d+)\\|subindex=(\\d+)"));
    const QRegularExpressionMatch match = key.match(row);
    if (!match.hasMatch())
        return table + QLatin1Char(' ') + row;
    return QStringLiteral("%1 %2/%3").arg(table).arg(match.captured(1).toUInt(), 0, 16).arg(match.captured(2));
}

// Compares two dumps row by row as text. A changed sub-object row is missing from one side and new
// on the other, but both texts shorten to the same key, so it counts once; an added or deleted row
// is found on one side only.
Keys changedRows(const QMap<QString, QStringList>& before, const QMap<QString, QStringList>& after)
{
    Keys keys;
    // Taken from both dumps, so that a table which appears or vanishes counts too; value() gives
    // an empty list on the side that lacks it.
    QStringList tables = before.keys() + after.keys();
    tables.removeDuplicates();
    for (const QString& table : qAsConst(tables)) {
        const QStringList old = before.value(table);
        const QStringList now = after.value(table);
        // As sets, the rows are compared without regard to their order.
        const QSet<QString> oldRows(old.cbegin(), old.cend());
        const QSet<QString> newRows(now.cbegin(), now.cend());
        for (const QString& row : oldRows - newRows)
            keys << rowKey(table, row);
        for (const QString& row : newRows - oldRows)
            keys << rowKey(table, row);
    }
    return keys;
}

}  // namespace

// The first two tests limit how far a save may reach, the others carry the saved result on to the
// code generator, the C syntax check and the main window. Each builds its own project.
class TestMaskSaves : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }

    // Only the name goes into the test data; the test looks the edit up again in a fresh table,
    // since the entry holds a function.
    void aSaveChangesOnlyTheRowsOfItsObject_data()
    {
        QTest::addColumn<QString>("name");
        const QMap<QString, MaskEdit> edits = maskEdits();
        for (const QString& name : edits.keys())
            QTest::newRow(qPrintable(name)) << name;
    }

    void aSaveChangesOnlyTheRowsOfItsObject()
    {
        QFETCH(QString, name);
        const MaskEdit edit = maskEdits().value(name);
        ObjectDataBase db;
        QVERIFY(buildProject(db, true));
        // Taken after the project is built, so that the objects of the fixture themselves do not
        // count as changes.
        const auto before = textform::dumpDatabase(db);
        // Without the J1939 tables in the dump, finding them unchanged would prove nothing.
        QVERIFY(before.contains(QStringLiteral("PGNs2")));
        applyEdit(db, edit);
        if (QTest::currentTestFailed())
            return;
        // An edit without listed rows expects an empty set: saving an untouched mask must leave
        // the dump identical. Since only SubObjects0 keys are expected, a change in another table
        // fails as well.
        Keys expected;
        for (const QString& row : edit.changed)
            expected << QStringLiteral("SubObjects0 ") + row;
        QCOMPARE(changedRows(before, textform::dumpDatabase(db)), expected);
    }

    // A service changes the objects it adds on its line and nothing else.
    void aServiceChangesOnlyItsObjects_data()
    {
        QTest::addColumn<QString>("name");
        const QMap<QString, ServiceEdit> edits = serviceEdits();
        for (const QString& name : edits.keys())
            QTest::newRow(qPrintable(name)) << name;
    }

    void aServiceChangesOnlyItsObjects()
    {
        QFETCH(QString, name);
        const ServiceEdit edit = serviceEdits().value(name);
        ObjectDataBase db;
        QVERIFY(buildProject(db, true));
        const auto before = textform::dumpDatabase(db);
        applyService(db, edit);
        if (QTest::currentTestFailed())
            return;
        // Compares whole objects rather than sub-indexes. It fails in both directions: for an
        // object that changed without being listed and for a listed one in which nothing changed.
        QSet<int> touched;
        for (const QString& key : changedRows(before, textform::dumpDatabase(db))) {
            const int index = objectOf(key);
            QVERIFY2(index >= 0, qPrintable(key));
            touched << index;
        }
        QSet<int> expected;
        for (quint16 index : edit.added)
            expected << int(index);
        QCOMPARE(touched, expected);
    }

    // Applies the services one after another to the same project, so that they also have to work
    // together, and then generates from the file read back from disk.
    void aProjectWithEveryServiceCompiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("services.pxap"));
        {
            // The inner block ends the life of the editing database before the saved file is
            // opened again.
            ObjectDataBase db;
            QVERIFY(buildProject(db, false));
            const QMap<QString, ServiceEdit> edits = serviceEdits();
            for (const ServiceEdit& edit : edits) {
                applyService(db, edit);
                if (QTest::currentTestFailed())
                    return;
            }
            QVERIFY(db.saveDatabase(path));
        }
        ObjectDataBase saved;
        QVERIFY(saved.openDataBase(path, true));
        // The entry holds the node above the time: 0x303e8 is node 3 in the upper 16 bits and
        // 0x3e8 = 1000 in the lower, the third consumer with the time set in serviceEdits().
        QCOMPARE(saved.getSubIndexValue(0, 0x1016, 3), QStringLiteral("0x303e8"));
        const QString folder = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(saved.getSubIndexValue(0, 0x1301, 5), QStringLiteral("0xff + 2 * $NODEID"));
        // The generator helper returns its error text, so an empty string is success.
        QCOMPARE(ObjDictFixture::runGenerator(saved, folder, false), QString());
        // Must come before the syntax check, which needs these headers in the include folder.
        QVERIFY(ObjDictFixture::writeCompileHeaders(folder, false, saved));
        const QString errors = CCompiler::syntaxErrors({folder + QStringLiteral("/gen_objdict.c")}, {folder});
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
    }

    // SRDO 1 from the template, its COB-IDs computed from the node-ID
    // ("0xff + 2 * $NODEID"), mapping two application variables: the whole
    // generation, the check included, runs to its end, and gen_objdict.c and
    // gen_srdo.c compile.
    void aProjectWithAnSrdoGenerates()
    {
        ObjectDataBase db;
        QVERIFY(ObjDictFixture::buildProject(db, 1));
        // Both variables are 16 bits wide; the declarations in app.h and the length in the mapping
        // entries below have to agree with that.
        for (const auto& [index, name] : {std::pair{quint16(0x2101), "safeValue"}, {quint16(0x2102), "safeValueInv"}})
            QVERIFY(ObjDictFixture::addObject(
                db, 0, index, 7,
                {ObjDictFixture::Sub(0, 6, QStringLiteral("rw"), QStringLiteral("0")).variable(QLatin1String(name)).mappable()}));
        // The list of added objects stays empty because applyService() does not read it; only the
        // changed-rows test does.
        applyService(db, {"SRDO", [](BaseObjectMask* mask) { as<SRDOServiceMaskForm>(mask)->edtNumber->setText("1"); }, {}});
        if (QTest::currentTestFailed())
            return;
        // With the node-ID 1 set further down, the two formulas come to 0x101 and 0x102.
        QCOMPARE(db.getSubIndexValue(0, 0x1301, 5), QStringLiteral("0xff + 2 * $NODEID"));
        QCOMPARE(db.getSubIndexValue(0, 0x1301, 6), QStringLiteral("0x100 + 2 * $NODEID"));
        // The normal value and its inverted copy.
        for (const quint8 sub : db.getSubIndices(0, 0x1381, 3))
            QVERIFY(db.deleteSubIndex(0, 0x1381, sub));
        // Sub 0 holds the number of entries. A mapping entry is index, sub-index and length in
        // bits: 0x21010010 is 0x2101, sub 0x00, 0x10 = 16 bits.
        QVERIFY(db.setSubIndexValue(0, 0x1381, 0, QStringLiteral("2")));
        QVERIFY(db.setSubIndexValue(0, 0x1381, 1, QStringLiteral("0x21010010")));
        QVERIFY(db.setSubIndexValue(0, 0x1381, 2, QStringLiteral("0x21020010")));
        QVERIFY(db.setMiscSetting(QStringLiteral("costackpath"), TestFixtures::own(QStringLiteral("safety/stack"))));
        for (const auto& [item, value] : {std::pair{"co_timer_interval", "1000"}, {"co_node_id", "1"},
                                          {"receivebuffersize", "10"}, {"transmitbuffersize", "5"}})
            QVERIFY(db.setGeneralSetting(QLatin1String(item), QLatin1String(value)));

        QTemporaryDir dir;
        GenerationRun::CollectingOutput output;
        GeneratorMainHandler handler(&output, nullptr);
        handler.setProjectData(&db, dir.path(), QStringLiteral("srdo"));
        handler.setSkipEdsCheck(true);
        handler.setHideProgress(true);
        // Starts as a failure, so a run that does not emit finished() is not taken for a success.
        // The value is read right after generate(), so the signal has to arrive before that call
        // returns.
        GeneratorMainHandler::GeneratorResult result = GeneratorMainHandler::ModelCheckFailed;
        connect(&handler, &GeneratorMainHandler::finished, this,
                [&result](GeneratorMainHandler::GeneratorResult r) { result = r; });
        handler.generate(false);
        // On failure the end of the log is printed, up to 1500 characters.
        QVERIFY2(result == GeneratorMainHandler::GenerationFinished, qPrintable(output.getLogging().right(1500)));
        const QString srdo = dir.filePath(QStringLiteral("gen_srdo.c"));
        QFile file(srdo);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The formula must reach the C code as an expression of ownNodeId and not as a number
        // worked out for node 1.
        QVERIFY(file.readAll().contains("0xfful + (ownNodeId * 2ul)"));

        // gen_srdo.c defines the mapped variables, the application declares them.
        QVERIFY(ObjDictFixture::writeCompileHeaders(dir.path(), false, db));
        // Opened for appending, so that whatever writeCompileHeaders() put there is kept.
        QFile application(dir.filePath(QStringLiteral("app.h")));
        QVERIFY(application.open(QIODevice::Append));
        application.write("extern UNSIGNED16 safeValue;\nextern UNSIGNED16 safeValueInv;\n");
        // Closing writes the buffered text to disk before the compiler reads the header.
        application.close();
        const QString errors = CCompiler::syntaxErrors({dir.filePath(QStringLiteral("gen_objdict.c")), srdo}, {dir.path()});
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
    }

    void theSavedProjectCompiles_data()
    {
        QTest::addColumn<bool>("v4");
        QTest::newRow("classic") << false;
        QTest::newRow("V4") << true;
    }

    // Applies the edits of maskEdits() to one project and generates from the reopened file, once
    // for each value of v4, which goes to both the generator and the header helper.
    void theSavedProjectCompiles()
    {
        QFETCH(bool, v4);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("masks.pxap"));
        {
            ObjectDataBase db;
            QVERIFY(buildProject(db, false));
            const QMap<QString, MaskEdit> edits = maskEdits();
            for (const MaskEdit& edit : edits) {
                applyEdit(db, edit);
                if (QTest::currentTestFailed())
                    return;
            }
            QVERIFY(db.saveDatabase(path));
        }
        ObjectDataBase saved;
        QVERIFY(saved.openDataBase(path, true));
        // "0x1A00 entry removed" sorts before "0x1A00 reversed and dynamic", so the reversal meets
        // a single entry and sub 0 ends as 1, although that edit asks for 2. The entry left is
        // 0x6001, sub 2, 16 bits.
        QCOMPARE(saved.getSubIndexValue(0, 0x1A00, 0), QStringLiteral("1"));
        QCOMPARE(saved.getSubIndexValue(0, 0x1A00, 1), QStringLiteral("0x60010210"));
        const QString folder = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(ObjDictFixture::runGenerator(saved, folder, v4), QString());
        QVERIFY(ObjDictFixture::writeCompileHeaders(folder, v4, saved));
        const QString errors = CCompiler::syntaxErrors({folder + QStringLiteral("/gen_objdict.c")}, {folder});
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
    }

    // The Overview of the index page shows the sub-objects the project
    // holds after a mask edit is saved and after it is undone.
    void overviewFollowsMaskSaveAndUndo()
    {
        // Set before the window is created and the project opened, as the name decides the
        // edition.
        QCoreApplication::setApplicationName(QStringLiteral("CANopen Varnafold"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("overview.pxap"));
        {
            ObjectDataBase db;
            QVERIFY(buildProject(db, false));
            QVERIFY(db.saveDatabase(path));
        }
        // Declared ahead of the window so that it can answer dialogs during the whole run.
        DialogAnswerer answers;
        WindowFixture program({QStringLiteral("ozl"), QStringLiteral("-hidden")}, QStringLiteral("1"));
        program.window->openProject(path);
        QCoreApplication::processEvents();
        QWidget* dictionary = program.window->pageServing<ObjectNavigationRole>();
        QVERIFY(dictionary);
        program.window->form()->tbMain->setCurrentWidget(dictionary);
        program.window->pageRole<ObjectNavigationRole>()->gotoIndex(0x1A00);
        QCoreApplication::processEvents();
        // Searches the index page on each call instead of keeping a pointer, as a save or undo may
        // rebuild it. Without a page the list is empty and differs from the stored one.
        const auto overview = [dictionary] {
            QStringList rows;
            if (auto* page = dictionary->findChild<IndexForm*>()) {
                for (int row = 0; row < page->tblOverview->rowCount(); ++row)
                    rows << page->tblOverview->item(row, 0)->text() + QLatin1Char('=')
                                + page->tblOverview->item(row, 3)->text();
            }
            return rows;
        };
        // Reads the same "sub=value" form straight from the database, so the two lists can be
        // compared directly.
        const auto stored = [&program] {
            QStringList rows;
            for (quint8 sub : program.database.getSubIndices(0, 0x1A00, 0))
                rows << QString::number(sub) + QLatin1Char('=') + program.database.getSubIndexValue(0, 0x1A00, sub);
            return rows;
        };
        // Lets the event loop run for about 180 ms, so that queued or timed updates of the page
        // are done before it is read.
        const auto settle = [] {
            for (int i = 0; i < 3; ++i)
                QTest::qWait(60);
        };
        const QStringList before = stored();
        // Confirms that both agree beforehand; a later difference then comes from the save or the
        // undo.
        QCOMPARE(overview(), before);
        auto* mask = dictionary->findChild<PdoMappingMaskForm*>();
        QVERIFY(mask);
        maskfixture::selectRows(mask->tblMappedObjects, {0});
        mask->deleteMappedObject();
        program.window->on_actionSave_Project_triggered();
        settle();
        // Makes sure that the save did change the object, since the comparison after it would also
        // hold if nothing had happened.
        QVERIFY(stored() != before);
        QCOMPARE(overview(), stored());
        program.window->on_actionUndo_triggered();
        settle();
        QCOMPARE(stored(), before);
        QCOMPARE(overview(), before);
        QCoreApplication::setApplicationName(QStringLiteral("J1939 Varnafold"));
    }
};

QTEST_MAIN(TestMaskSaves)
#include "tst_masksaves.moc"
