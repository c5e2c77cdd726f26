/*
 * Runs the program window once per edition, hidden, and compares its pages, texts, comparison
 * dialog and manuals with literal expectations. Most tests take rows from a matching _data
 * function, turn the key into an edition with EditionInfo::chosen, select it, and then construct a
 * ProgramWindow. That order matters, as the window reads the selected edition while it is built.
 * The selection and the dialog and URL handlers outlive a single object, so tests put them back.
 * The refusal of an unknown name is checked on the real executable instead, in a process of its
 * own.
 */
#include "compare/projectdiffdialog.h"
#include "compare/projectdiffdialogform.h"
#include "edition.h"
#include "framework/basemainform.h"
#include "framework/pageregistry.h"
#include "guitestsupport.h"
#include "shell/programwindow.h"
#include "shell/pxamainwindowform.h"
#include "urllauncher.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QTest>
#include <QUrl>

// Each edition's window as `ozl --edition=NAME -hidden` builds it: a new
// project of the edition's template, the pages the edition table gives.
class TestEditions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }
    // Qt Test calls this after every data row, also after a failed check has left the test
    // function early, so a row cannot pass its edition on to the next one.
    void cleanup() { EditionInfo::select(Edition::J1939); }

    void theWindowHasTheEditionsPages_data()
    {
        // The line type travels as int because QFETCH needs a type known to the meta-type system;
        // the test casts it back to LineType.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lineType");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QString>("selector");
        const QStringList canopen = {"Common Settings", "CANopen Stack Settings", "CANopen Device Description",
                                     "CANopen Object Dictionary", "Generator Output"};
        QTest::newRow("j1939") << "j1939" << "J1939 Varnafold" << int(LineType::J1939)
                               << QStringList{"Common Settings", "J1939 Configuration", "J1939 Signal Definition",
                                              "J1939 PGN Overview", "Generator Output"}
                               << "Line 0 - J1939";
        QTest::newRow("canopen") << "canopen" << "CANopen Varnafold" << int(LineType::CANopen) << canopen
                                 << "Line 0 - CANopen";
        // The protocol dialog of the CAN edition closed without a choice:
        // CANopen.
        QTest::newRow("can") << "can" << "CAN Varnafold" << int(LineType::CANopen) << canopen << "Line 0 - CANopen";
        // The EnergyBus page goes in front of the five CANopen pages, which gives six. The
        // position counts, since the lists are compared in order.
        QTest::newRow("energybus") << "energybus" << "EnergyBus Quorrel" << int(LineType::CANopen)
                                   << QStringList{"EnergyBus Device Settings"} + canopen << "Line 0 - EnergyBus";
    }
    void theWindowHasTheEditionsPages()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(int, lineType);
        QFETCH(QStringList, pages);
        QFETCH(QString, selector);
        const EditionInfo::Choice choice = EditionInfo::chosen({"ozl", "--edition=" + key, "-hidden"});
        QVERIFY(choice.error.isEmpty());
        EditionInfo::select(choice.edition);
        // Has to exist before the window: the CAN edition asks for its protocol during
        // construction, and a modal dialog without an answer would block the test.
        DialogAnswerer answers;
        ProgramWindow program(choice.remaining);
        PxaMainWindow& window = *program.window;
        QVERIFY(answers.texts.isEmpty());
        // The expected list is empty for the other editions, so a protocol question in one of them
        // fails here too.
        QCOMPARE(answers.dialogTitles,
                 choice.edition == Edition::CAN ? QStringList{"Select CAN protocol for line 0:"} : QStringList{});
        QVERIFY(!window.isVisible());
        // The version is part of the literal, for instance "brisal - J1939 Varnafold 4.3.2", so a
        // new version number has to be entered here as well.
        QCOMPARE(window.windowTitle(), "brisal - " + name + " 4.3.2");
        QCOMPARE(int(ProjectOptions::readLineType(&program.database, 0)), lineType);
        QCOMPARE(window.lineSelector()->itemText(0), selector);

        // Exactly the pages the registry gives the edition for line 0.
        const Edition edition = choice.edition;
        const QStringList registry =
            PageRegistry::titles(PageRegistry::fixedPages(edition))
            + PageRegistry::titles(PageRegistry::linePages(edition, LineType(lineType), &program.database, 0));
        QCOMPARE(window.toolBoxTitles(), registry);
        // The first comparison finds a window that departs from the registry, this one a registry
        // that departs from the expected table. Either alone would miss the other case.
        QCOMPARE(window.toolBoxTitles(), pages);
        // The window made the edition's pages only, each as the table says.
        for (const PageRegistration& page : PageRegistry::pages()) {
            // A page the edition lacks comes back as null, which is the expected result where
            // shows() is false. The cast below also yields null then, so the line check is left
            // out.
            QWidget* widget = window.page(QLatin1String(page.title));
            QVERIFY2(bool(widget) == PageRegistry::shows(page, edition), page.title);
            if (auto* form = qobject_cast<BaseMainForm*>(widget))
                QVERIFY2(form->mMultiLine == PageRegistry::worksOnSeveralLines(page, edition), page.title);
        }
        // The file viewers of the edition's protocols.
        const Protocols viewers = EditionInfo::of(edition).fileViewers;
        // Visibility is a property of the action itself, so it can be read although the window is
        // never shown.
        QCOMPARE(window.form()->action_EDS_File->isVisible(), viewers.contains(Protocol::CANopen));
        QCOMPARE(window.form()->actionGen_pgn_c->isVisible(), viewers.contains(Protocol::J1939));
        QCOMPARE(window.lineSelector()->findText("Change Line Type") >= 0, edition == Edition::CAN);
    }

    // The quit prompt's "Show Details" opens a comparison with the pages of
    // the edition and of every difference the prompt counted, there on the
    // line of the change.
    void showDetailsShowsEveryDifferenceCounted_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("lineType");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("tabs");
        const QString objects = "CANopen Objects";
        const QString pgns = "J1939 PGNs";
        const QString canIds = "raw CAN-IDs";
        const QString general = "General Settings";
        const QString j1939 = "J1939 Settings";
        // The j1939 edition has three tabs of its own, as the plain PGN row shows. The object on
        // the mixed line adds "CANopen Objects" as a fourth, although the edition has no object
        // dictionary page.
        QTest::newRow("j1939, object of a CANopen + J1939 line")
            << "j1939" << int(LineType::CANopenJ1939) << "object" << QStringList{objects, pgns, general, j1939};
        QTest::newRow("j1939, CAN-ID of a J1939 + CAN line")
            << "j1939" << int(LineType::J1939RawCan) << "canId" << QStringList{pgns, canIds, general, j1939};
        QTest::newRow("j1939, PGN") << "j1939" << int(LineType::J1939) << "pgn" << QStringList{pgns, general, j1939};
        // Compared with the plain canopen row, the PGN adds two tabs: the list of PGNs and the
        // J1939 settings.
        QTest::newRow("canopen, PGN of a CANopen + J1939 line")
            << "canopen" << int(LineType::CANopenJ1939) << "pgn" << QStringList{objects, pgns, general, j1939};
        QTest::newRow("canopen, object") << "canopen" << int(LineType::CANopen) << "object"
                                         << QStringList{objects, general};
        QTest::newRow("can, object") << "can" << int(LineType::CANopen) << "object"
                                     << QStringList{objects, pgns, canIds, general, j1939};
    }
    // Makes one known change to a saved project, answers the unsaved-changes prompt through a
    // handler, then looks for that change in the comparison it opened.
    void showDetailsShowsEveryDifferenceCounted()
    {
        QFETCH(QString, key);
        QFETCH(int, lineType);
        QFETCH(QString, change);
        QFETCH(QStringList, tabs);
        const EditionInfo::Choice choice = EditionInfo::chosen({"ozl", "--edition=" + key, "-hidden"});
        EditionInfo::select(choice.edition);
        DialogAnswerer start;
        ProgramWindow program(choice.remaining);
        ObjectDataBase& db = program.database;
        // A saved project of the edition with a second line of the type.
        QVERIFY(db.addNode(1, PxaMainWindow::defaultNodeRecord()));
        // Set before the project is saved, so the line and its type belong to the file and do not
        // count as differences later.
        ProjectOptions::writeLineType(&db, 1, LineType(lineType));
        QTemporaryDir dir;
        const QString path = dir.filePath("p.pxap");
        QVERIFY(db.saveDatabase(path));
        // Opening the saved file leaves the window unmodified, so the item added below is the
        // single unsaved change. The reference db stays usable because the window loads into the
        // same database object.
        program.window->openProject(path);
        QVERIFY(start.texts.isEmpty());
        QVERIFY(!program.window->isModified());

        // Number and kind are kept to identify the new entry in the comparison tree at the end.
        quint32 number = 0;
        ProjectDiffDialog::ItemKind kind = ProjectDiffDialog::ItemKind::Object;
        if (change == "object") {
            ObjectDataBase::INDEX_DATA_T object;
            object.name = "Added";
            number = 0x2100;
            QVERIFY(db.addIndex(1, 0x2100, object));
        } else if (change == "pgn") {
            ObjectDataBase::PGN pgn;
            pgn.name = "Added";
            pgn.number = number = 0xFF10;
            pgn.direction = ObjectDataBase::DirectionTransmit;
            QVERIFY(db.addPGN(1, number, pgn));
            kind = ProjectDiffDialog::ItemKind::Pgn;
        } else {
            // Takes any value other than "object" and "pgn", so a misspelt change in a new row
            // would end up here.
            ObjectDataBase::CANID canId;
            canId.name = "Added";
            canId.id = number = 0x123;
            canId.direction = ObjectDataBase::DirectionTransmit;
            QVERIFY(db.addCANID(1, number, canId));
            kind = ProjectDiffDialog::ItemKind::CanId;
        }
        QVERIFY(program.window->isModified());

        QStringList asked;
        // The handler holds a reference to the local list. No check stands between here and its
        // removal, because a failing check returns at once and would leave a dangling reference
        // behind.
        DialogRunner::setHandler([&asked](QDialog* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            if (!box)
                return int(QDialog::Rejected);
            asked << box->text();
            // The click runs the connected slots directly, so the comparison is opened before the
            // handler returns Cancel for the prompt.
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == "Show Details")
                    button->click();
            }
            return int(QMessageBox::Cancel);
        });
        const int answer = program.window->checkUnsavedChanges();
        DialogRunner::setHandler(nullptr);
        QCOMPARE(answer, 3);
        QCOMPARE(asked.size(), 1);
        // Finds a count of zero standing between blanks. A text with " 10 " passes, since its 0
        // has no blank before it.
        QVERIFY2(!asked.first().contains(" 0 "), qPrintable(asked.first()));
        ProjectDiffDialog* diff = program.window->diffDialog();
        QVERIFY(diff->isVisible());
        QTabWidget* pages = diff->form()->tabWidget;
        QStringList shown;
        // Unwanted tabs are hidden, not removed, so count() includes them and the visible ones
        // have to be picked out.
        for (int i = 0; i < pages->count(); ++i) {
            if (pages->isTabVisible(i))
                shown << pages->tabText(i);
        }
        QCOMPARE(shown, tabs);

        // On its line the change is an entry of its page.
        QComboBox* lines = diff->form()->cbLines;
        // Looks the line up by its stored number, not by its position in the box. If it were
        // missing, findData would give -1 and clear the selection.
        lines->setCurrentIndex(lines->findData(1));
        QCOMPARE(int(diff->line()), 1);
        QTreeWidget* tree = kind == ProjectDiffDialog::ItemKind::Object ? diff->form()->treeWidget
            : kind == ProjectDiffDialog::ItemKind::Pgn                  ? diff->form()->treePGN
                                                                        : diff->form()->treeCANID;
        bool listed = false;
        // The iterator also visits nested items. Items without these roles read as 0, which cannot
        // match because the number is 0x2100, 0xFF10 or 0x123.
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            listed = listed
                || ((*it)->data(0, ProjectDiffDialog::KindRole).toInt() == int(kind)
                    && (*it)->data(0, ProjectDiffDialog::NumberRole).toUInt() == number);
        }
        QVERIFY(listed);
        QCOMPARE(shown, tabs);
        diff->hide();
    }

    // Help > Manual opens the edition's manuals, which the build put into
    // "doc" beside the program (the Manuals menu hides the action).
    void helpManualOpensTheEditionsManuals_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("j1939") << "j1939" << QStringList{"manual_08372_en.pdf"};
        QTest::newRow("canopen") << "canopen" << QStringList{"manual_05423_en.pdf"};
        // The order is the order of opening: the manual of the canopen row first, then that of the
        // j1939 row.
        QTest::newRow("can") << "can" << QStringList{"manual_05423_en.pdf", "manual_08372_en.pdf"};
        QTest::newRow("energybus") << "energybus" << QStringList{"manual_05423_en.pdf"};
    }
    void helpManualOpensTheEditionsManuals()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, files);
        if (QLocale::system().language() == QLocale::German)
            QSKIP("The manual is written in English.");
        const EditionInfo::Choice choice = EditionInfo::chosen({"ozl", "--edition=" + key, "-hidden"});
        EditionInfo::select(choice.edition);
        DialogAnswerer answers;
        ProgramWindow program(choice.remaining);
        QAction* manual = program.window->form()->action_Manual;
        QVERIFY(!manual->isVisible());
        // Qt disables an action while it is hidden, so it is made visible before it is triggered.
        manual->setVisible(true);
        QList<QUrl> opened;
        // Records the addresses in place of a real launch and reports success. It refers to a
        // local list and is therefore removed right after the trigger, before any check can
        // return.
        UrlLauncher::setHandler([&](const QUrl& url) {
            opened << url;
            return true;
        });
        // Drops what was recorded while the window was built, so the last check judges the trigger
        // alone.
        answers.texts.clear();
        manual->trigger();
        UrlLauncher::setHandler(nullptr);
        QList<QUrl> expected;
        for (const QString& file : files) {
            const QString path = QCoreApplication::applicationDirPath() + "/doc/" + file;
            // Checked separately so that a manual absent from the build is reported by its path,
            // not as a difference between URLs.
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
            expected << QUrl::fromLocalFile(path);
        }
        QCOMPARE(opened, expected);
        QVERIFY2(answers.texts.isEmpty(), qPrintable(answers.texts.join('|')));
    }

    // The Manuals menu lists the edition's manuals of the "doc" folder the
    // editions share, each once, and opens the one chosen.
    void manualsMenuListsTheEditionsManuals_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("j1939") << "j1939" << QStringList{"manual_08372_en.pdf"};
        QTest::newRow("canopen") << "canopen" << QStringList{"manual_05423_en.pdf"};
        QTest::newRow("can") << "can" << QStringList{"manual_05423_en.pdf", "manual_08372_en.pdf"};
    }
    void manualsMenuListsTheEditionsManuals()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, files);
        const QString folder = QCoreApplication::applicationDirPath() + "/doc/";
        // Both files must be there for every row. Only then does the j1939 row prove that the menu
        // leaves out a manual that lies in the same folder.
        for (const char* file : {"manual_05423_en.pdf", "manual_08372_en.pdf"})
            QVERIFY2(QFileInfo::exists(folder + QLatin1String(file)), qPrintable(folder + QLatin1String(file)));
        const EditionInfo::Choice choice = EditionInfo::chosen({"ozl", "--edition=" + key, "-hidden"});
        EditionInfo::select(choice.edition);
        DialogAnswerer answers;
        ProgramWindow program(choice.remaining);
        QMenu* manuals = nullptr;
        // The menu is found by its displayed text; if none matches, the pointer stays null and the
        // check below stops the test.
        for (QAction* action : program.window->form()->menuBar->actions()) {
            if (action->text() == QLatin1String("Manuals"))
                manuals = action->menu();
        }
        QVERIFY(manuals);
        QList<QUrl> opened;
        UrlLauncher::setHandler([&](const QUrl& url) {
            opened << url;
            return true;
        });
        QStringList titles;
        // Triggering the entries in menu order makes the list of URLs show both their order and
        // that an entry opens one file.
        for (QAction* entry : manuals->actions()) {
            titles << entry->text();
            entry->trigger();
        }
        UrlLauncher::setHandler(nullptr);
        QList<QUrl> expected;
        for (const QString& file : files)
            expected << QUrl::fromLocalFile(folder + file);
        QCOMPARE(opened, expected);
        // The titles do not tell the manuals apart: the can edition shows "Manual (en)" twice, and
        // the URLs compared above make the difference.
        QCOMPARE(titles, QStringList(files.size(), "Manual (en)"));
    }

    // An unknown edition stops the program before it makes a window.
    void anUnknownEditionIsRefused()
    {
        // The refusal ends the program, which would take the test down with it, hence the separate
        // process.
        QProcess program;
        program.start(QCoreApplication::applicationDirPath() + "/ozl", {"--edition=ethercat", "-hidden"});
        // False if the program cannot be started or still runs after 60000 ms, so a window opened
        // by mistake fails the test instead of hanging it.
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitCode(), 4);
        // Trimming removes the line end, which differs between platforms. The message lists the
        // accepted names, so a new edition changes this text.
        QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()).trimmed(),
                 QStringLiteral("Unknown edition \"ethercat\" (--edition accepts j1939, canopen, can, energybus)."));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(TestEditions)
#include "tst_editions.moc"
