/*
 * Checks the user manual against the program it describes, in both directions where that can be
 * done. Small text readers pull sections, bullets, tables and quoted texts out of the Markdown,
 * and the tests hold the results against the page registry, the menus, the settings dialog, the
 * tool box and the console program's help output. Comparisons that depend on the edition go
 * through EditionWindow, which selects the edition globally, builds a window for it and puts the
 * default edition back afterwards. Further tests load small manuals written to temporary folders,
 * and the last one inspects the files the build rendered. Wording in the manual is therefore
 * parsed data: quotes, bullet starts, heading titles and the edition remarks all matter.
 */
#include "edition.h"
#include "framework/pageregistry.h"
#include "guitestsupport.h"
#include "manualdocument.h"
#include "settings/settingsdialog.h"
#include "shell/pxamainwindowform.h"
#include "testpaths.h"
#include "toolsettings.h"
#include "windowfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolBox>

namespace {

// The manual is read from the source tree, so these tests see an edit to the Markdown at once,
// while the rendered copies change only with a build.
QString manualSource()
{
    return TestPaths::sourceDir() + QStringLiteral("/docs/manual.md");
}

// The folder of the rendered manuals lies beside the test executable. The path comes from the
// application object, so this must not be called before that exists, for example from a static
// initializer.
QString docFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/doc");
}

// The tool-box pages without a section of their own (a heading of the
// page's title), and the help topics without their anchor.
QStringList missingSections(const ManualDocument& manual)
{
    // Titles and anchors are gathered first, because a page's section may stand anywhere in the
    // manual and at any heading level.
    QStringList titles;
    QStringList anchors;
    for (const ManualDocument::Section& section : manual.sections()) {
        titles << section.title;
        anchors << section.anchor;
    }
    QStringList missing;
    // A page can add two entries, its title and then its topic as "{#Topic}", in the order of the
    // registry. aNewPageWithoutSectionIsMissing compares the list exactly, so this order counts.
    for (const PageRegistration& page : PageRegistry::pages()) {
        if (!titles.contains(QLatin1String(page.title)))
            missing << QLatin1String(page.title);
        // A page without a help topic has a null pointer here, which must be tested before a
        // string is made of it.
        if (page.helpTopic && !anchors.contains(QLatin1String(page.helpTopic)))
            missing << QStringLiteral("{#%1}").arg(QLatin1String(page.helpTopic));
    }
    return missing;
}

// The pages of a PDF: its page objects, which must be as many as the page
// tree counts.
int pdfPages(const QByteArray& pdf)
{
    // The lookahead keeps the tree nodes out: "/Type /Page" followed by a space, a slash or a line
    // end counts, "/Type /Pages" does not.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![A-Za-z])"));
    // "[^>]*?" keeps the search for the count inside the dictionary of the same node, since a ">"
    // ends it. Without that limit a count from a later object could be taken.
    static const QRegularExpression count(QStringLiteral("/Type\\s*/Pages\\b[^>]*?/Count\\s+(\\d+)"));
    // Latin-1 turns each byte into one character, so the binary streams of the PDF cannot make the
    // conversion fail or shift the text.
    const QString text = QString::fromLatin1(pdf);
    int objects = 0;
    for (auto it = page.globalMatch(text); it.hasNext(); it.next())
        ++objects;
    // The first node found has to carry the total. If no node is found or the two numbers differ,
    // the result is -1, which also fails a caller's check for a minimum number of pages.
    const QRegularExpressionMatch counted = count.match(text);
    if (!counted.hasMatch() || counted.captured(1).toInt() != objects)
        return -1;
    return objects;
}

// The Markdown of the manual.
QString manualMarkdown()
{
    QFile file(manualSource());
    // A file that cannot be opened gives an empty string, which to the readers below looks like a
    // manual without any section.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The level of a heading line ("## Title" is 2), 0 for other lines.
int headingLevel(const QString& line)
{
    int level = 0;
    while (level < line.size() && line.at(level) == QLatin1Char('#'))
        ++level;
    // The space after the signs is required, so "#include" and a bare "##" are level 0. The size
    // check comes before the access because the loop may have run to the end of the line.
    return level > 0 && level < line.size() && line.at(level) == QLatin1Char(' ') ? level : 0;
}

// The text under the heading whose title is `title` (an anchor "{#Name}"
// left out), up to the next heading of its level or above; lines of code
// blocks are no headings. Empty when there is no such heading.
QString sectionText(const QString& markdown, const QString& title)
{
    QStringList body;
    int level = 0;
    bool code = false;
    for (const QString& line : markdown.split(QLatin1Char('\n'))) {
        // A fence line switches the state both when it opens and when it closes a block, whatever
        // language name follows it. Within a block the level is forced to 0, so a "# comment" in
        // an example neither starts nor ends a section.
        if (line.startsWith(QLatin1String("```")))
            code = !code;
        const int heading = code ? 0 : headingLevel(line);
        // This test runs before the line is added, so the heading that ends the section stays out
        // of it. Deeper headings are kept: in a section of level 2 a "### Part" line belongs to
        // the text, and the next "## " or "# " line ends it.
        if (heading > 0 && level > 0 && heading <= level)
            break;
        if (level > 0)
            body << line;
        static const QRegularExpression anchor(QStringLiteral("\\s*\\{#[^}]*\\}\\s*$"));
        // The level is set after the line had its chance to be added, so the section's own heading
        // is not part of the text. For "## Common Settings {#GeneralSettings}" the heading level
        // is 2, the anchor is cut off and "Common Settings" is compared. Only the first heading
        // with the title counts.
        if (heading > 0 && level == 0 && line.mid(heading + 1).remove(anchor).trimmed() == title)
            level = heading;
    }
    return body.join(QLatin1Char('\n'));
}

// The texts in double quotes.
QStringList quotedTexts(const QString& text)
{
    // A text cannot run over a line end, so a stray quote spoils the pairing on its own line and
    // not in the rest of the section.
    static const QRegularExpression quoted(QStringLiteral("\"([^\"\\n]+)\""));
    QStringList texts;
    for (auto it = quoted.globalMatch(text); it.hasNext();)
        texts << it.next().captured(1);
    return texts;
}

// The bullets of a text ("- ..." with the lines that continue them).
QStringList bullets(const QString& text)
{
    QStringList items;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("- ")))
            items << line.mid(2);
        else if (!items.isEmpty() && line.startsWith(QLatin1String("  ")) && !line.trimmed().isEmpty())
            items.last() += QLatin1Char(' ') + line.trimmed();
        else if (line.trimmed().isEmpty() && !items.isEmpty())
            items << QString();
    }
    items.removeAll(QString());
    return items;
}

// The cells of the rows of the first table of a text, header and rule left out.
QList<QStringList> tableRows(const QString& text)
{
    QList<QStringList> rows;
    bool inTable = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // Lines before the table are skipped and the first line after it ends the reading, so a
        // second table in the same section is not seen.
        if (!line.startsWith(QLatin1Char('|'))) {
            if (inTable)
                break;
            continue;
        }
        inTable = true;
        QStringList cells = line.split(QLatin1Char('|'));
        // The bars at both ends give an empty first and last part: "| a | b |" splits into four,
        // of which the middle two are cells. Rows therefore need a bar at each end, and a bar
        // within a cell would split it.
        cells = cells.mid(1, cells.size() - 2);
        for (QString& cell : cells)
            cell = cell.trimmed();
        rows << cells;
    }
    // The first two lines are the header and the rule below it. A text without a table gives an
    // empty list.
    return rows.mid(2);
}

// An edition is left out by "(not in the NAME edition)" right after a
// text, NAME the first word of the edition's name.
bool leftOutFor(const QString& remainder, const QString& edition)
{
    // The match is tied to the start of the remainder, so a remark holds just for the quoted text
    // directly before it. In "\"A\", \"B\" (not in the X edition)" only B is left out.
    static const QRegularExpression notIn(QStringLiteral("^\\s*\\(not in the (\\S+) edition\\)"));
    const QRegularExpressionMatch match = notIn.match(remainder);
    // The added space makes the whole first word count: a remark for "CAN" must not hit an edition
    // whose name starts with "CANopen".
    return match.hasMatch() && edition.startsWith(match.captured(1) + QLatin1Char(' '));
}

// The quoted texts of a bullet that hold for an edition.
QStringList quotedFor(const QString& bullet, const QString& edition)
{
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    QStringList texts;
    for (auto it = quoted.globalMatch(bullet); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The text after the closing quote is what leftOutFor examines, so the remark is looked
        // for behind each quoted text separately.
        if (!leftOutFor(bullet.mid(match.capturedEnd()), edition))
            texts << match.captured(1);
    }
    return texts;
}

// A menu entry as the user reads it.
QString entryText(const QAction* action)
{
    // The ampersands mark keyboard mnemonics and are not shown, so "&File" is compared as "File".
    return action->text().remove(QLatin1Char('&')).trimmed();
}

// The window of an edition (chosen as on the command line), its menus
// filled as for a project with example projects beside its stack.
struct EditionWindow
{
    explicit EditionWindow(const QString& key, const QString& lineType = QStringLiteral("1"))
        : choice(EditionInfo::chosen({"ozl", "--edition=" + key, "-hidden"}))
    {
        // The edition is global state and has to be selected before the window is built. For the
        // same reason two of these objects must not live at the same time: the second would change
        // the edition under the first, and its end would select the default.
        EditionInfo::select(choice.edition);
        QCoreApplication::setApplicationName(EditionInfo::of(choice.edition).displayName());
        fixture = std::make_unique<WindowFixture>(choice.remaining, lineType);
        // An example project is a folder with a project file in it; an empty file is enough here.
        // The path is stored in the database before the menus are updated, as the update is what
        // fills them from it.
        QDir().mkpath(stack.filePath("co_example_sl"));
        QFile example(stack.filePath("co_example_sl/device.pxap"));
        example.open(QIODevice::WriteOnly);
        fixture->database.setMiscSetting("costackpath", stack.path());
        fixture->window->updateRecentMenus();
    }
    ~EditionWindow()
    {
        // The window goes first, while its edition is still selected and the temporary folder
        // still exists. Only then is the edition set to the one chosen without an option, so that
        // later tests do not inherit this one.
        fixture.reset();
        EditionInfo::select(EditionInfo::chosen({"ozl"}).edition);
    }
    PxaMainWindow* window() const { return fixture->window.get(); }
    QString name() const { return EditionInfo::of(choice.edition).displayName(); }

    EditionInfo::Choice choice;
    QTemporaryDir stack;
    std::unique_ptr<WindowFixture> fixture;
};

// The manual's section of a menu: "The File menu", or a section of several
// menus ("The Help and Manuals menus").
QString menuSection(const QString& markdown, const QString& menu)
{
    // A section of the menu's own wins. One that exists but has no text counts as absent, and the
    // search goes on to the shared sections.
    const QString own = sectionText(markdown, QStringLiteral("The %1 menu").arg(menu));
    if (!own.isEmpty())
        return own;
    // Shared sections are found only at level 2 and without an anchor behind the title, since the
    // line has to end in "menus".
    static const QRegularExpression shared(QStringLiteral("(?m)^## (The .* menus)$"));
    for (auto it = shared.globalMatch(markdown); it.hasNext();) {
        const QString title = it.next().captured(1);
        // The spaces on both sides make whole words of the names: in "The Help and Manuals menus"
        // both " Help " and " Manuals " are found, while "Manual" is not.
        if (title.contains(QLatin1Char(' ') + menu + QLatin1Char(' ')))
            return sectionText(markdown, title);
    }
    return QString();
}

// Returns the full path even when the file could not be written; the caller notices it when the
// manual fails to load. The file is closed on return, so its content is complete for the reader.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    QFile file(dir.filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return file.fileName();
}

} // namespace

// The tests share the tool settings and the page registry of the process, so a test that changes
// the registry has to undo it before it can fail.
class TestManual : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }
    // Runs before each test and each data row, so no window starts with settings that an earlier
    // one stored.
    void init() { ToolSettings::settings().clear(); }

    // Read before rendering: every tool-box page the registry knows has its
    // section, and each help topic its anchor.
    void everyPageHasItsSection()
    {
        ManualDocument manual;
        QString error;
        QVERIFY2(manual.load(manualSource(), &error), qPrintable(error));
        // With an empty registry nothing could be missing and the check below would pass without
        // having compared a page.
        QVERIFY(!PageRegistry::pages().isEmpty());
        const QStringList missing = missingSections(manual);
        QVERIFY2(missing.isEmpty(), qPrintable("docs/manual.md has no section for " + missing.join(", ")));
    }

    // A page registered without a section is found missing.
    void aNewPageWithoutSectionIsMissing()
    {
        ManualDocument manual;
        QString error;
        QVERIFY2(manual.load(manualSource(), &error), qPrintable(error));
        PageRegistration page = PageRegistration::of("Made-up Page", 99, {PagePlacement::fixedAt(99)},
                                                     [](QWidget*) -> QWidget* { return nullptr; });
        page.helpTopic = "MadeUpTopic";
        PageRegistry::registerPage(page);
        const QStringList missing = missingSections(manual);
        // The page is taken out before the comparison, because a failing QCOMPARE returns at once
        // and would leave it in the registry for the tests that follow.
        PageRegistry::unregisterPage("Made-up Page");
        QCOMPARE(missing, (QStringList{"Made-up Page", "{#MadeUpTopic}"}));
    }

    // Every entry of the window's menus, in every edition, is named in the
    // manual's section of its menu, with its shortcut.
    void theMenusAreAsTheManualSays_data()
    {
        QTest::addColumn<QString>("edition");
        for (const char* key : {"j1939", "canopen", "can", "energybus"})
            QTest::newRow(key) << QString::fromLatin1(key);
    }
    void theMenusAreAsTheManualSays()
    {
        QFETCH(QString, edition);
        const QString markdown = manualMarkdown();
        EditionWindow program(edition);
        // Differences are collected and reported together, so one run shows all the gaps of an
        // edition.
        QStringList missing;
        for (QAction* menuAction : program.window()->form()->menuBar->actions()) {
            QMenu* menu = menuAction->menu();
            if (!menu || !menuAction->isVisible())
                continue;
            const QString title = entryText(menuAction);
            const QString section = menuSection(markdown, title);
            if (section.isEmpty()) {
                missing << "a section of the menu " + title;
                continue;
            }
            // The entries of the Manuals menu are the manuals installed.
            if (title == QLatin1String("Manuals"))
                continue;
            const QStringList named = quotedTexts(section);
            for (QAction* action : menu->actions()) {
                if (action->isSeparator() || !action->isVisible())
                    continue;
                const QString text = entryText(action);
                const QString keys = action->shortcut().toString(QKeySequence::PortableText);
                if (!named.contains(text))
                    missing << title + " > " + text;
                else if (!keys.isEmpty() && !section.contains(QStringLiteral("\"%1\" (%2").arg(text, keys)))
                    missing << title + " > " + text + " (" + keys + ")";
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable("docs/manual.md does not name " + missing.join(", ")));
    }

    // An entry the manual lists at the start of a bullet of a menu's section
    // is an entry of that menu in some edition.
    void theManualListsNoMenuEntryTheWindowLacks()
    {
        // The entries of the editions are merged by menu title before anything is compared, since
        // the manual describes them in one text. Hidden entries are included too, unlike in the
        // test above.
        QHash<QString, QStringList> entries;
        for (const char* key : {"j1939", "canopen", "can", "energybus"}) {
            EditionWindow program(QString::fromLatin1(key));
            for (QAction* menuAction : program.window()->form()->menuBar->actions()) {
                if (!menuAction->menu())
                    continue;
                for (QAction* action : menuAction->menu()->actions())
                    entries[entryText(menuAction)] << entryText(action);
            }
        }
        const QString markdown = manualMarkdown();
        QStringList unknown;
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            if (it.key() == QLatin1String("Manuals"))
                continue;
            for (const QString& bullet : bullets(menuSection(markdown, it.key()))) {
                const QString first = quotedTexts(bullet).value(0);
                // Quoted texts further on in a bullet are explanations and are not checked; only a
                // bullet that opens with a quote names an entry.
                if (bullet.startsWith(QLatin1Char('"')) && !it.value().contains(first))
                    unknown << it.key() + " > " + first;
            }
        }
        QVERIFY2(unknown.isEmpty(), qPrintable("the window has no entry " + unknown.join(", ")));
    }

    // The settings dialog of each edition shows the tabs and options the
    // manual lists for it: a tab or option marked "(not in the NAME
    // edition)" is not there (or not enabled) in that edition.
    void theSettingsDialogIsAsTheManualSays_data()
    {
        QTest::addColumn<QString>("edition");
        for (const char* key : {"j1939", "canopen", "can", "energybus"})
            QTest::newRow(key) << QString::fromLatin1(key);
    }
    void theSettingsDialogIsAsTheManualSays()
    {
        QFETCH(QString, edition);
        const QString section = sectionText(manualMarkdown(), QStringLiteral("The settings dialog"));
        QVERIFY(!section.isEmpty());
        EditionWindow program(edition);
        QStringList shown;
        DialogAnswerer answers;
        // The answer has to be in place before the action is triggered, as the dialog is opened
        // and closed within that call.
        answers.dialogs = [&shown](QDialog* dialog) {
            auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
            for (int i = 0; tabs && i < tabs->count(); ++i) {
                QWidget* page = tabs->widget(i);
                if (!tabs->isTabEnabled(i))
                    continue;
                QStringList texts;
                for (const QCheckBox* box : page->findChildren<QCheckBox*>()) {
                    // isVisibleTo asks whether the widget would show if its page did. isVisible
                    // would be false for the pages behind the current tab, and their options would
                    // be lost.
                    if (box->isVisibleTo(page))
                        texts << box->text().simplified();
                }
                for (const QGroupBox* group : page->findChildren<QGroupBox*>()) {
                    if (group->isVisibleTo(page))
                        texts << group->title().simplified();
                }
                for (const QLabel* label : page->findChildren<QLabel*>()) {
                    if (label->isVisibleTo(page) && !label->text().isEmpty())
                        texts << label->text().simplified();
                }
                texts.removeDuplicates();
                // Both sides are sorted and freed of duplicates, so the order of the options
                // within a tab is free. The order of the tabs is not: the two lists are compared
                // item by item.
                texts.sort();
                shown << tabs->tabText(i) + ": " + texts.join(QStringLiteral(" | "));
            }
            return int(QDialog::Rejected);
        };
        program.window()->form()->actionSettings->trigger();
        QCOMPARE(answers.dialogTitles.size(), 1);
        QStringList described;
        for (const QString& bullet : bullets(section)) {
            // If the tab itself is marked as left out, its name is dropped here and the first
            // remaining text differs from the first quoted one. For "\"A\" (not in the X edition):
            // \"B\"" the lists start with B and A, and the whole bullet is skipped.
            QStringList texts = quotedFor(bullet, program.name());
            // A bullet of a tab: the tab first, unless the edition lacks it.
            if (!bullet.startsWith(QLatin1Char('"')) || texts.value(0) != quotedTexts(bullet).value(0))
                continue;
            const QString tab = texts.takeFirst();
            texts.removeDuplicates();
            texts.sort();
            described << tab + ": " + texts.join(QStringLiteral(" | "));
        }
        QCOMPARE(described, shown);
    }

    // The console table lists every option that "ozl_cli -h" prints, and the
    // exit codes are those it prints.
    void theConsoleOptionsAreAsTheManualSays()
    {
        QProcess cli;
        cli.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ozl_cli"), {QStringLiteral("-h")});
        QVERIFY(cli.waitForFinished(60000));
        QStringList printed;
        QStringList codes;
        bool exitCodes = false;
        for (const QString& line : QString::fromLocal8Bit(cli.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("Exit codes:")))
                exitCodes = true;
            if (!line.startsWith(QLatin1Char('\t')))
                continue;
            // A tab at the start marks an entry; the parts are the name and its description. The
            // same form is used for options and exit codes, so the heading line "Exit codes:"
            // decides which list an entry goes to.
            const QStringList parts = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
            if (exitCodes)
                codes << parts.value(0) + QLatin1Char(' ') + parts.value(1);
            else
                printed << parts.value(0);
        }
        // Two options that must be there. If the program printed nothing or in another form, the
        // list would be empty and the search for missing options would find none.
        QVERIFY(printed.contains(QStringLiteral("-version")));
        QVERIFY(printed.contains(QStringLiteral("-project")));

        const QString markdown = manualMarkdown();
        QStringList listed;
        for (const QStringList& row : tableRows(sectionText(markdown, QStringLiteral("Console options")))) {
            for (QString option : row.value(0).split(QStringLiteral(", ")))
                listed << option.remove(QLatin1Char('`')).section(QLatin1Char(' '), 0, 0);
        }
        QStringList missing;
        for (const QString& option : printed) {
            if (!listed.contains(option))
                missing << option;
        }
        QVERIFY2(missing.isEmpty(), qPrintable("the console table lacks " + missing.join(", ")));
        QStringList described;
        for (const QStringList& row : tableRows(sectionText(markdown, QStringLiteral("Exit codes"))))
            described << row.value(0) + QLatin1Char(' ') + row.value(1);
        QCOMPARE(described, codes);
    }

    // The table of line types names the pages the window shows for each.
    void thePagesOfEachLineTypeAreAsTheManualSays()
    {
        const QString section = sectionText(manualMarkdown(), QStringLiteral("Lines and line types"));
        const QHash<QString, QString> codes = {{"CANopen", "1"},         {"J1939", "2"},         {"raw CAN", "4"},
                                               {"CANopen + J1939", "5"}, {"CANopen + CAN", "6"}, {"J1939 + CAN", "7"}};
        const QList<QStringList> rows = tableRows(section);
        QCOMPARE(rows.size(), codes.size());
        QStringList everyLine;
        for (const QString& line : section.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("Every line also shows")))
                everyLine = quotedTexts(line);
        }
        QVERIFY(!everyLine.isEmpty());
        // All rows are stored before any is evaluated, because a combined line type refers to the
        // pages of other rows, wherever they stand in the table.
        QHash<QString, QStringList> pagesOf;
        for (const QStringList& row : rows)
            pagesOf.insert(row.value(0), row.value(2).split(QStringLiteral(", ")));
        for (const QStringList& row : rows) {
            QVERIFY2(codes.contains(row.value(0)), qPrintable(row.value(0)));
            QStringList expected = everyLine;
            if (row.value(2) == QLatin1String("the pages of both")) {
                for (const QString& part : row.value(0).split(QStringLiteral(" + ")))
                    expected += pagesOf.value(pagesOf.contains(part) ? part : QStringLiteral("raw ") + part);
            } else {
                expected += pagesOf.value(row.value(0));
            }
            expected.sort();
            EditionWindow program(QStringLiteral("can"), codes.value(row.value(0)));
            QToolBox* box = program.window()->form()->tbMain;
            QStringList shown;
            for (int i = 0; i < box->count(); ++i)
                shown << box->widget(i)->objectName();
            shown.sort();
            QCOMPARE(shown, expected);
        }
    }

    // "{#Name}" names a heading's anchor and leaves its title; other
    // headings get one made of their text; pictures are at most a page wide.
    void headingsAnchorsAndPictures()
    {
        QTemporaryDir dir;
        QImage wide(1000, 500, QImage::Format_RGB32);
        wide.fill(Qt::white);
        QVERIFY(QDir(dir.path()).mkdir("images"));
        QVERIFY(wide.save(dir.filePath("images/wide.png")));
        const QString path = writeFile(dir, "m.md",
                                       "# First Chapter\n\nText.\n\n## Common Settings {#GeneralSettings}\n\n"
                                       "![A window](images/wide.png)\n\n```\n## not a heading {#No}\n```\n\n"
                                       "### C++ & Qt: 6.4\n");
        ManualDocument manual;
        QString error;
        QVERIFY2(manual.load(path, &error), qPrintable(error));
        QStringList sections;
        for (const ManualDocument::Section& section : manual.sections())
            sections << QStringLiteral("%1 %2 #%3").arg(section.level).arg(section.title, section.anchor);
        QCOMPARE(sections, (QStringList{"1 First Chapter #first-chapter", "2 Common Settings #GeneralSettings",
                                        "3 C++ & Qt: 6.4 #c-qt-6-4"}));
        QCOMPARE(manual.pictures(), QStringList{"images/wide.png"});
        QVERIFY(manual.document()->toPlainText().contains("## not a heading {#No}"));
        bool sized = false;
        for (QTextBlock block = manual.document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (format.isImageFormat()) {
                    QCOMPARE(format.toImageFormat().width(), qreal(ManualDocument::kPictureWidth));
                    QCOMPARE(format.toImageFormat().height(), qreal(ManualDocument::kPictureWidth) / 2);
                    sized = true;
                }
            }
        }
        // Shows that the loop met a picture at all; without one the size comparisons above would
        // not have run.
        QVERIFY(sized);

        // The HTML keeps the anchors, links its contents to them and has
        // the pictures beside it.
        QTemporaryDir out;
        QVERIFY2(manual.writeHtml(out.filePath("help.html"), {"Tool", "User Manual", "Version 1"}, &error),
                 qPrintable(error));
        QFile html(out.filePath("help.html"));
        QVERIFY(html.open(QIODevice::ReadOnly));
        const QByteArray text = html.readAll();
        for (const char* expected : {"<a name=\"GeneralSettings\"></a>", "<a href=\"#GeneralSettings\">",
                                     "<a name=\"_top\"></a>", "src=\"images/wide.png\"", "1.1  Common Settings"})
            QVERIFY2(text.contains(expected), expected);
        // The output went to a second temporary folder, so the picture can be there only if
        // writeHtml put it there.
        QVERIFY(QFileInfo::exists(out.filePath("images/wide.png")));
    }

    void unreadableManuals_data()
    {
        QTest::addColumn<QByteArray>("markdown");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing picture") << QByteArray("# A\n\n![x](images/none.png)\n")
                                         << "the picture images/none.png cannot be read";
        QTest::newRow("anchor twice") << QByteArray("# A {#Same}\n\n## B {#Same}\n")
                                      << "two headings have the anchor \"Same\" (the second is \"B\")";
        QTest::newRow("made anchor twice") << QByteArray("# Files\n\n## Files\n")
                                           << "two headings have the anchor \"files\" (the second is \"Files\")";
    }
    void unreadableManuals()
    {
        QFETCH(QByteArray, markdown);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = writeFile(dir, "m.md", markdown);
        ManualDocument manual;
        QString reason;
        QVERIFY(!manual.load(path, &reason));
        QCOMPARE(reason, path + ": " + error);
        // Only the start of this message is compared, so the reason that follows it may be worded
        // freely.
        QVERIFY(!manual.load(dir.filePath("absent.md"), &reason));
        QVERIFY2(reason.startsWith(dir.filePath("absent.md") + " cannot be read"), qPrintable(reason));
    }

    // The build rendered the manual under every file name Help > Manual
    // opens in an edition, and the HTML the help viewer reads.
    void theBuildRenderedTheManuals()
    {
        QStringList files;
        for (const Edition edition : EditionInfo::choosable())
            files << EditionInfo::of(edition).manualFiles("en");
        files.removeDuplicates();
        // One file name known beforehand shows that the list is not empty, since the loop below
        // would pass over an empty one.
        QVERIFY(files.contains("manual_08372_en.pdf"));
        for (const QString& name : files) {
            QFile pdf(docFolder() + '/' + name);
            QVERIFY2(pdf.open(QIODevice::ReadOnly), qPrintable(pdf.fileName()));
            const QByteArray content = pdf.readAll();
            QVERIFY(content.startsWith("%PDF-"));
            const int pages = pdfPages(content);
            // The limit also catches the -1 that pdfPages returns when the page count of the file
            // does not agree with its page objects.
            QVERIFY2(pages > 15, qPrintable(QStringLiteral("%1: %2 pages").arg(name).arg(pages)));
        }

        ManualDocument manual;
        QString error;
        QVERIFY2(manual.load(manualSource(), &error), qPrintable(error));
        QFile html(docFolder() + '/' + EditionInfo::helpFile("en"));
        QVERIFY2(html.open(QIODevice::ReadOnly), qPrintable(html.fileName()));
        const QByteArray text = html.readAll();
        for (const ManualDocument::Section& section : manual.sections())
            QVERIFY2(text.contains("<a name=\"" + section.anchor.toUtf8() + "\"></a>"), qPrintable(section.anchor));
        for (const QString& picture : manual.pictures())
            QVERIFY2(QFileInfo::exists(docFolder() + '/' + picture), qPrintable(picture));
    }
};

// Creates the application object before the tests run, which the paths based on its folder rely
// on. The class is declared in a source file, so its moc output has to be included after it.
QTEST_MAIN(TestManual)
#include "tst_manual.moc"
