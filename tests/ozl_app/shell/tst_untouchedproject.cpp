/*
 * Checks that looking at a project never writes to it, and that one edit writes one row.
 * writeProject makes the file and dumpRows turns its tables into text before the window opens it;
 * visitEverything then walks through lines, pages, tabs and tree items while a listener collects
 * the changes the database reports. After that an edit is typed into the real widgets and saved,
 * and dumpDifference shows which rows differ. The order matters: the dump comes before the opening
 * and the listener after it, so loading does not count as a change.
 */
#include "../../../bench/common/benchfill.h"
#include "../masks/maskfixture.h"
#include "framework/filedialogs.h"
#include "edsimporter.h"
#include "guitestsupport.h"
#include "importrunner.h"
#include "projectsettings/generalsettingsform.h"
#include "masks/pdocommparammask.h"
#include "objectdictionary/objectdictionaryform.h"
#include "objectdictionary/subindexform.h"
#include "shell/pxamainwindow.h"
#include "shell/pxamainwindowform.h"
#include "testfixtures.h"
#include "testpaths.h"
#include "windowfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBox>
#include <QTreeWidget>
#include <QPersistentModelIndex>

#include <functional>

namespace {

// The rows of every table of a project file, one text per row, without
// the items a save writes of itself (the saving tool, its version, the
// file's hash).
QStringList dumpRows(const QString& path)
{
    QStringList rows;
    {
        // Uses a connection with its own name, apart from the default one. The enclosing block
        // ends the life of the connection object and its queries before removeDatabase, which
        // expects that nothing uses the connection any more.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dump"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery tables(db);
            // Sorted by name, so two dumps list the tables in the same order.
            tables.exec(QStringLiteral("select name from sqlite_master where type = 'table' order by name"));
            QStringList names;
            while (tables.next())
                names << tables.value(0).toString();
            for (const QString& table : names) {
                QSqlQuery query(db);
                query.exec(QStringLiteral("select * from \"%1\"").arg(table));
                while (query.next()) {
                    QStringList cells;
                    // NULL is spelled out, since toString would turn it into an empty text and a
                    // change from NULL to empty would go unnoticed.
                    for (int column = 0; column < query.record().count(); ++column)
                        cells << (query.isNull(column) ? QStringLiteral("NULL") : query.value(column).toString());
                    // Table name, then the cells in column order, for example "GeneralSettings:
                    // additional_cob_count|7". The tests build their expected rows in this form.
                    rows << table + QStringLiteral(": ") + cells.join(QLatin1Char('|'));
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("dump"));
    // The look-ahead drops a row only if one of the four names fills the whole first cell: the bar
    // after the group ends the name, so a longer name with the same beginning stays in the dump.
    return rows.filter(QRegularExpression(QStringLiteral("^(?!MiscSettings: (SaveToolType|SaveToolVersion|FileHash|DatabaseVersion)\\|)")));
}

// The rows only one of the dumps holds, "+" after, "-" before.
QStringList dumpDifference(const QStringList& before, const QStringList& after)
{
    // Compares by content and not by position, so rows that merely moved do not count. An altered
    // row gives two entries, its new text with "+" and its old one with "-". The "+" entries come
    // first, and callers rely on that when they look at entries 0 and 1.
    QStringList changed;
    for (const QString& row : after) {
        if (!before.contains(row))
            changed << QStringLiteral("+ ") + row;
    }
    for (const QString& row : before) {
        if (!after.contains(row))
            changed << QStringLiteral("- ") + row;
    }
    return changed;
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The projects of the table, written to `path`.
bool writeProject(const QString& project, const QString& path)
{
    // `project` is either one of the fixed names below, the path of an EDS file or the path of a
    // project file, tried in that order. The && chains stop at the first step that fails, so false
    // means that no complete project was written.
    ObjectDataBase db;
    if (project == QLatin1String("three lines"))
        return db.createNewDataBase() && benchfill::fillThreeLines(db, 16, 12, 12) && db.saveDatabase(path);
    // Order counts here: the node first, then its type, then the PGNs that are filled into that
    // line.
    if (project == QLatin1String("large J1939"))
        return db.createNewDataBase() && db.addNode(0, ObjectDataBase::NODE_DATA_T())
            && db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("2"))
            && benchfill::fillPgns(db, 0, 1, benchfill::Texts::Unique) && db.saveDatabase(path);
    if (project == QLatin1String("every mask")) {
        // Every object a mask edits, and an RPDO mapping whose entries have
        // no default value.
        bool ok = maskfixture::build(db)
            && maskfixture::object(db, 0, 0x1601, QStringLiteral("RPDO2 mapping parameter"), CANopen::Record,
                                   {{0, maskfixture::count(QString(), QStringLiteral("rw"))},
                                    {1, maskfixture::sub(QStringLiteral("Mapping entry 1"), 7, QStringLiteral("rw"), QString())},
                                    {2, maskfixture::sub(QStringLiteral("Mapping entry 2"), 7, QStringLiteral("rw"), QString())}});
        return ok && db.saveDatabase(path);
    }
    if (project == QLatin1String("TPDO as EDS files hold it")) {
        // A SYNC start value beside an asynchronous transmission type.
        bool ok = maskfixture::build(db)
            && db.addSubIndex(0, 0x1800, 6, maskfixture::sub(QStringLiteral("SYNC start value"), 5,
                                                             QStringLiteral("rw"), QStringLiteral("0")))
            && db.setSubIndexValue(0, 0x1800, 0, QStringLiteral("6"))
            && db.setSubIndexValue(0, 0x1800, 2, QStringLiteral("254"));
        // Sub-index 0 states the highest sub-index of the record, so it goes up to 6 along with
        // the added entry. Type 254 is asynchronous, where a SYNC start value has no effect, and a
        // page showing both must leave both alone.
        return ok && db.saveDatabase(path);
    }
    if (project.endsWith(QLatin1String(".eds"), Qt::CaseInsensitive)) {
        // A device description imported into a new CANopen project.
        if (!db.createNewDataBase() || !db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("1")))
            return false;
        EDSImporter importer;
        return importrunner::run(importer, &db, project, 0).succeeded && db.saveDatabase(path);
    }
    // Anything else is taken for a project file. The copy inherits the permissions of its source,
    // so write access is granted for the save later on.
    return QFile::copy(project, path) && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// The window of main(), shown and active.
struct Program : WindowFixture
{
    // Key presses reach only a window that is shown and active, and clicks need items laid out on
    // the screen, hence the size, the show and the activation.
    Program() : WindowFixture({"ozl"}, "2")
    {
        window->resize(1200, 850);
        window->show();
        QApplication::setActiveWindow(window.get());
    }
    QToolBox* toolBox() const { return window->form()->tbMain; }
};

// Shows every tab of every tab widget under `root`.
void showEveryTab(QWidget* root)
{
    // The search also finds tab widgets nested in others. Whether one is visible is asked when its
    // turn comes, so one that sits on a tab not shown at that moment is passed over.
    for (QTabWidget* tabs : root->findChildren<QTabWidget*>()) {
        if (!tabs->isVisible())
            continue;
        const int shown = tabs->currentIndex();
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            // Lets posted events run, so a page that reacts late to being shown does so before the
            // next tab.
            QTest::qWait(0);
        }
        // Back to the tab found at the start, so the walk leaves the page as it was.
        tabs->setCurrentIndex(shown);
    }
}

// Clicks the items of the tree as a user going through it would, and shows
// every tab of what each shows; in a tree of more than 1000 items every
// 25th item of the first two levels (groups, objects) and the last one.
// An item the tree dropped meanwhile is passed over.
void clickItems(QTreeWidget* tree, QWidget* page)
{
    // Items under a closed parent have no place on the screen and could not be clicked.
    tree->expandAll();
    QAbstractItemModel* model = tree->model();
    // The items in the tree's order, each with its depth.
    QList<QPair<QPersistentModelIndex, int>> items;
    // A std::function, because the lambda has to call itself by name. The indexes kept are
    // persistent ones: a click may change the tree, and a persistent index then follows its row or
    // turns invalid, where a plain one must not be used any more.
    std::function<void(const QModelIndex&, int)> collect = [&](const QModelIndex& parent, int depth) {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            items.append({QPersistentModelIndex(index), depth});
            collect(index, depth + 1);
        }
    };
    collect(QModelIndex(), 0);
    const bool large = items.size() > 1000;
    if (large) {
        QList<QPair<QPersistentModelIndex, int>> sample;
        for (const auto& item : qAsConst(items)) {
            if (item.second < 2)
                sample << item;
        }
        items.clear();
        for (int i = 0; i < sample.size(); ++i) {
            // Items of depth 0 are kept wherever they stand. Of the others, a sample of 60 keeps
            // positions 0, 25, 50 and, as the last one, 59.
            if (i % 25 == 0 || i == sample.size() - 1 || sample.at(i).second == 0)
                items << sample.at(i);
        }
    }
    for (const auto& item : qAsConst(items)) {
        // The row was removed by an earlier click.
        if (!item.first.isValid())
            continue;
        // visualRect counts from the corner of the viewport, so the item has to be scrolled into
        // view before its rectangle is a place to click.
        tree->scrollTo(item.first);
        const QRect rect = tree->visualRect(item.first);
        if (!rect.isValid())
            continue;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        // In a large tree the sampled items are clicked without going through their tabs.
        if (!large)
            showEveryTab(page);
    }
}

// Chooses each line of the project and on it each page, every tab of the
// page and every item of its trees.
void visitEverything(Program& program)
{
    QComboBox* lines = program.window->lineSelector();
    QList<int> lineEntries;
    for (int entry = 0; entry < lines->count(); ++entry) {
        // Lines have numbers up to 31; the entries from 252 on are actions such as adding or
        // deleting a line and would change the project. The rows are gathered before any line is
        // chosen, so the walk does not depend on what the selector does in between.
        if (lines->itemData(entry).toInt() < 32)
            lineEntries << entry;
    }
    for (int entry : lineEntries) {
        lines->setCurrentIndex(entry);
        QTest::qWait(5);
        QToolBox* box = program.toolBox();
        // The count is asked anew for each line, as the pages depend on the type of the line.
        for (int page = 0; page < box->count(); ++page) {
            box->setCurrentIndex(page);
            QTest::qWait(5);
            QWidget* shown = box->widget(page);
            showEveryTab(shown);
            for (QTreeWidget* tree : shown->findChildren<QTreeWidget*>()) {
                if (tree->isVisible())
                    clickItems(tree, shown);
            }
        }
    }
    // Time for a delayed write of the last page to show up before the caller looks at the changes.
    QTest::qWait(100);
}

}  // namespace

// A project opened in the window, looked at everywhere and left changes
// nothing; one edit is the one change the prompt counts and the save writes.
class TestUntouchedProject : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }
    // Runs after each row, failed and skipped ones too, and so takes back the edition a test has
    // set.
    void cleanup() { QCoreApplication::setApplicationName(QStringLiteral("J1939 Varnafold")); }

    void lookingChangesNothing_data()
    {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<QString>("project");
        const QDir examples(TestPaths::sourceDir() + QStringLiteral("/examples"));
        // Each example gets a row under its own file name, so a new file in the folder is tested
        // without a change here.
        for (const QString& name : examples.entryList({QStringLiteral("*.pxap")}, QDir::Files))
            QTest::newRow(qPrintable(name)) << "CAN Varnafold" << examples.filePath(name);
        QTest::newRow("three lines") << "CAN Varnafold" << "three lines";
        QTest::newRow("large J1939") << "J1939 Varnafold" << "large J1939";
        QTest::newRow("every mask") << "CANopen Varnafold" << "every mask";
        QTest::newRow("TPDO as EDS files hold it") << "CANopen Varnafold" << "TPDO as EDS files hold it";
        for (const QString& eds : TestFixtures::files(TestFixtures::shared(QStringLiteral("eds")), {QStringLiteral("*.eds")}))
            QTest::newRow(qPrintable(QFileInfo(eds).fileName())) << "CANopen Varnafold" << eds;
    }
    void lookingChangesNothing()
    {
        QFETCH(QString, edition);
        QFETCH(QString, project);
        // Set before the window is built, so that the window comes up as that edition.
        QCoreApplication::setApplicationName(edition);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("project.pxap"));
        QVERIFY(writeProject(project, path));
        // Kept in two forms: the bytes prove that nothing was written at all, the rows are the
        // base for comparing after the save, when the bytes do differ.
        const QByteArray before = fileBytes(path);
        const QStringList rowsBefore = dumpRows(path);

        Program program;
        // The key presses below go by the keyboard focus, which only an active window can give.
        QVERIFY(QTest::qWaitForWindowActive(program.window.get()));
        DialogAnswerer answers;
        FileDialogs::setHandler([path](FileDialogs::Kind, const QString&, const QString&, const QString&) { return path; });
        // Takes the way of a user through the action and the file dialog, with the handler naming
        // the file.
        program.window->form()->actionOpen_Project->trigger();
        FileDialogs::setHandler(nullptr);
        QCOMPARE(program.window->projectFilePath(), path);
        QTest::qWait(100);
        QStringList changes;
        // Connected once the project is open and has had 100 ms to settle. Each change is kept as
        // text with index, PGN and CAN-ID in hex, so a failure names what was written.
        QObject::connect(&program.database, &ObjectDataBase::updateNotify, &program.database,
                         [&changes](const ObjectDataBase::ChangeSet& change) {
                             changes << QStringLiteral("kind %1 line %2 index %3 PGN %4 CAN-ID %5")
                                            .arg(change.type).arg(change.line).arg(change.index, 0, 16)
                                            .arg(change.pgn, 0, 16).arg(change.canId, 0, 16);
                         });
        visitEverything(program);
        QVERIFY2(changes.isEmpty(), qPrintable(changes.mid(0, 20).join('\n')));
        QVERIFY(!program.window->isModified());

        // Quitting asks nothing; the file is as it was.
        answers.answers << QMessageBox::Cancel;
        // Should a prompt come up after all, the queued Cancel keeps the project open, and the
        // recorded text fails the next check.
        QTest::keyClick(program.window.get(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY2(answers.texts.isEmpty(), qPrintable(answers.texts.join('|')));
        QCOMPARE(fileBytes(path), before);

        // One edit, typed into a cell: the prompt counts it, and Save writes
        // that row and nothing else.
        auto* settings = qobject_cast<GeneralSettingsForm3*>(program.window->page("Common Settings"));
        QVERIFY(settings);
        program.toolBox()->setCurrentWidget(settings);
        QTableWidget* table = settings->tblCommon;
        // The new value has to differ from the present one, or there would be no modification to
        // count: 7 becomes 8, anything else becomes 7.
        const QString edited = table->item(0, 1)->text() == QLatin1String("7") ? QStringLiteral("8") : QStringLiteral("7");
        table->setCurrentCell(0, 1);
        table->editItem(table->item(0, 1));
        // editItem opens an editor inside the table and gives it the focus. The check that it
        // belongs to the table keeps the keys from going to some other widget.
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && table->isAncestorOf(editor));
        // Selects the old text, so that the typed digit replaces it and is not added to it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, edited);
        QTest::keyClick(editor, Qt::Key_Return);
        // Assigned and not appended, because the Cancel from before was never used and would be
        // taken first.
        answers.answers = {QMessageBox::Save};
        QTest::keyClick(program.window.get(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(answers.texts, QStringList{"The current project contains 1 unsaved modifications."});
        const QString row = QStringLiteral("GeneralSettings: additional_cob_count|") + edited;
        QStringList expected{QStringLiteral("+ ") + row};
        // A setting that was stored before adds its old row with "-"; one the project did not hold
        // yet yields the "+" row alone.
        for (const QString& old : rowsBefore) {
            if (old.startsWith(QLatin1String("GeneralSettings: additional_cob_count|")))
                expected << QStringLiteral("- ") + old;
        }
        QCOMPARE(dumpDifference(rowsBefore, dumpRows(path)), expected);
    }

    // On a device imported from a real EDS file, one edit on a page of the
    // object dictionary, left for another object and saved, writes the row
    // of that sub-object and no other.
    void anEditOnAnImportedDeviceWritesItsRow_data()
    {
        QTest::addColumn<QString>("eds");
        QTest::addColumn<QString>("edit");
        const QString folder = TestFixtures::shared(QStringLiteral("eds"));
        const QStringList files = TestFixtures::files(folder, {QStringLiteral("*.eds")});
        // Without the public files one row skips with a message.
        if (files.isEmpty())
            QTest::newRow("no public EDS files") << folder << QString();
        for (const QString& eds : files) {
            // Three rows for each file: one edit in the attribute table and two in the mask of a
            // PDO.
            for (const char* edit : {"value", "transmission type", "COB-ID"})
                QTest::addRow("%s, %s", qPrintable(QFileInfo(eds).fileName()), edit) << eds << edit;
        }
    }
    void anEditOnAnImportedDeviceWritesItsRow()
    {
        QFETCH(QString, eds);
        QFETCH(QString, edit);
        // An empty edit marks the row that stands for missing files; its eds column holds the
        // folder for the message.
        if (edit.isEmpty())
            QSKIP(qPrintable(TestFixtures::absent(eds)));
        QCoreApplication::setApplicationName(QStringLiteral("CANopen Varnafold"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("project.pxap"));
        QVERIFY(writeProject(eds, path));
        const QStringList rowsBefore = dumpRows(path);

        Program program;
        QVERIFY(QTest::qWaitForWindowActive(program.window.get()));
        program.window->openProject(path);
        QTest::qWait(50);
        // The page is looked up by its role, an interface, and then cast across to the form that
        // implements it.
        auto* dictionary = dynamic_cast<ObjectDictionaryForm*>(program.window->pageRole<ObjectNavigationRole>());
        QVERIFY(dictionary);
        program.toolBox()->setCurrentWidget(dictionary);
        // `index` and `sub` record which sub-object is edited; the rows expected in the file are
        // built from them at the end.
        quint16 index = 0;
        quint8 sub = 0;
        if (edit == QLatin1String("value")) {
            index = 0x1017;
            // Heartbeat is optional, so a device without this object skips the row.
            if (!program.database.existsIndex(0, index))
                QSKIP("no producer heartbeat time");
            dictionary->gotoSubIndex(index, 0);
            QTest::qWait(50);
            auto* page = qobject_cast<SubIndexForm*>(dictionary->currentPage());
            QVERIFY(page);
            QTableWidget* table = page->tblAttributes;
            table->setFocus();
            table->setCurrentCell(SubIndexForm::ValueRow, 0);
            table->editItem(table->item(SubIndexForm::ValueRow, 0));
            QWidget* editor = QApplication::focusWidget();
            QVERIFY(editor && table->isAncestorOf(editor));
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, QStringLiteral("1234"));
            QTest::keyClick(editor, Qt::Key_Return);
            QTest::qWait(20);
            QCOMPARE(table->item(SubIndexForm::ValueRow, 0)->text(), QStringLiteral("1234"));
        } else {
            const QList<quint16> indices = program.database.getIndices(0);
            // Takes the first RPDO communication object the database returns. Index 0 can stand
            // for "none", as the range begins at 0x1400.
            for (quint16 candidate : indices) {
                if (candidate >= 0x1400 && candidate <= 0x15FF) {
                    index = candidate;
                    break;
                }
            }
            if (!index)
                QSKIP("no RPDO");
            dictionary->gotoIndex(index);
            auto* mask = dictionary->currentPage()->findChild<PdoCommParamMask*>();
            QVERIFY(mask);
            // The mask may sit behind another tab, and a hidden field cannot take the focus.
            dictionary->currentPage()->findChild<QTabWidget*>("tabWidget")->setCurrentWidget(mask);
            if (edit == QLatin1String("COB-ID")) {
                sub = 1;
                mask->leCobId->setFocus();
                QTest::keyClick(mask->leCobId, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(mask->leCobId, QStringLiteral("0x234"));
                // Leaving the field ends the editing, which typing alone does not do.
                QTest::keyClick(mask->leCobId, Qt::Key_Tab);
            } else {
                sub = 2;
                QComboBox* types = mask->cbTransmissionType;
                // Picks an entry other than the present one: 0 goes to 1, anything else to 0.
                types->setCurrentIndex(types->currentIndex() == 0 ? 1 : 0);
            }
        }
        // Moves on to another object before saving, so an edit that was lost on leaving the page
        // would be missing from the file. It also sets the object the undo further down must keep
        // in view.
        dictionary->gotoIndex(0x1000);
        QTest::qWait(20);
        program.window->on_actionSave_Project_triggered();
        QVERIFY(!program.window->isModified());
        const QStringList changed = dumpDifference(rowsBefore, dumpRows(path));
        // The index is stored in decimal: the heartbeat time 0x1017 with sub-index 0 gives
        // "SubObjects0: 4119|0|".
        const QString row = QStringLiteral("SubObjects0: %1|%2|").arg(index).arg(sub);
        // One altered row makes two entries, the new text and the old. A third entry would mean
        // that the save touched something else.
        QCOMPARE(changed.size(), 2);
        QVERIFY2(changed.at(0).startsWith(QStringLiteral("+ ") + row), qPrintable(changed.join('\n')));
        // The transmission type is left out, because the value written depends on what the file
        // held before.
        if (edit != QLatin1String("transmission type"))
            QVERIFY2(changed.at(0).contains(edit == QLatin1String("value") ? QStringLiteral("|1234|") : QStringLiteral("|0x234|")),
                     qPrintable(changed.at(0)));

        // Undo takes the edit back and keeps the object shown; saved, the
        // file holds the imported rows again.
        PxaMainWindowForm* ui = program.window->form();
        // Undo may become available with a delay after the edit.
        QTRY_VERIFY_WITH_TIMEOUT(ui->actionUndo->isEnabled(), 5000);
        ui->actionUndo->trigger();
        QTest::qWait(20);
        // Undo works on the object edited before, yet the page must not jump back to it.
        QCOMPARE(dictionary->shownIndex(), quint16(0x1000));
        program.window->on_actionSave_Project_triggered();
        // Measured against the dump from before the edit, so a complete undo leaves no difference
        // in any row of this object. Rows of other objects are not looked at here.
        const QStringList undone = dumpDifference(rowsBefore, dumpRows(path));
        QVERIFY2(undone.filter(QStringLiteral("SubObjects0: %1|").arg(index)).isEmpty(), qPrintable(undone.join('\n')));
        // Goes back to the first save: its second entry must be the old text of the same row,
        // which shows that the row was replaced and not added.
        QVERIFY2(changed.at(1).startsWith(QStringLiteral("- ") + row), qPrintable(changed.join('\n')));
    }
};

QTEST_MAIN(TestUntouchedProject)
#include "tst_untouchedproject.moc"
