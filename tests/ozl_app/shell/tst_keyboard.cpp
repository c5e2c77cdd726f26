#include "compare/projectdiffdialog.h"
#include "energybus/ebdeviceselectiondialog.h"
#include "framework/brisaltreewidget.h"
#include "guitestsupport.h"
#include "helpviewerdialog.h"
#include "j1939/j1939projectimportdialog.h"
#include "objectdatabase.h"
#include "objectdictionary/objectdictionaryform.h"
#include "odfixture.h"
#include "rawcan/rawcanprojectimportdialog.h"
#include "settings/settingsdialog.h"
#include "shell/pxamainwindow.h"
#include "shell/pxamainwindowform.h"
#include "toolsettings.h"
#include "tools/debugconsoledialog.h"
#include "tools/searchreplacedialog.h"
#include "tools/searchsettingdialog.h"
#include "transformer/projecttranformatorgui.h"
#include "windowfixture.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTest>
#include <QTextEdit>
#include <QToolBox>
#include <QTreeWidgetItem>

#include <memory>

namespace {

// The window of main() on the CANopen fixture (with `settings`, "item=value",
// as EnergyBus settings), shown and active.
struct Program : WindowFixture
{
    QTemporaryDir dir;

    explicit Program(const QStringList& energyBusSettings = {}) : WindowFixture({"ozl"}, "1")
    {
        {
            ObjectDataBase fixture;
            buildCanopenFixture(fixture);
            for (const QString& setting : energyBusSettings)
                fixture.setEnergyBusSetting(setting.section('=', 0, 0), setting.section('=', 1));
            fixture.saveDatabase(dir.filePath("fixture.pxap"));
        }
        window->openProject(dir.filePath("fixture.pxap"));
        window->resize(1100, 800);
        window->show();
        QApplication::setActiveWindow(window.get());
    }

    QToolBox* toolBox() const { return window->form()->tbMain; }
};

// Widgets a user edits or operates (inner parts of composite widgets, such
// as the line edit of a combo box or the scroll bars of a view, are left out).
bool isEditor(QWidget* widget)
{
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (qobject_cast<QComboBox*>(up) || qobject_cast<QAbstractSpinBox*>(up) || qobject_cast<QTabBar*>(up))
            return false;
    }
    if (qobject_cast<QScrollBar*>(widget) || qobject_cast<QHeaderView*>(widget)
        || qobject_cast<QAbstractItemView*>(widget->parentWidget()))  // the corner button of a table
        return false;
    return qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget)
        || qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QAbstractButton*>(widget)
        || qobject_cast<QTextEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget)
        || qobject_cast<QAbstractItemView*>(widget) || qobject_cast<QAbstractSlider*>(widget);
}

QString describe(const QWidget* widget)
{
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        text += " " + widget->objectName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text += " \"" + button->text() + "\"";
    return text;
}

// What Tab stops on inside `root` stands for: the outermost combo box,
// spin box or item view around it (their inner parts and cell editors take
// the focus for them), else the widget itself.
QWidget* tabStopOwner(QWidget* widget, const QWidget* root)
{
    QWidget* owner = widget;
    for (QWidget* up = widget->parentWidget(); up && up != root; up = up->parentWidget()) {
        if (qobject_cast<QComboBox*>(up) || qobject_cast<QAbstractSpinBox*>(up) || qobject_cast<QAbstractItemView*>(up))
            owner = up;
    }
    return owner;
}

// Reading order of two widgets under one root, at the level where their
// parents part: the upper one first, and of two side by side the left one
// (by rows), or the upper one of a column, then the top of the column to
// the right (by columns); a container comes before what it holds.
bool readsBefore(const QWidget* a, const QWidget* b)
{
    QList<const QWidget*> chainOfA;
    for (const QWidget* up = a; up; up = up->parentWidget())
        chainOfA.prepend(up);
    QList<const QWidget*> chainOfB;
    for (const QWidget* up = b; up; up = up->parentWidget())
        chainOfB.prepend(up);
    int level = 0;
    while (level < chainOfA.size() && level < chainOfB.size() && chainOfA.at(level) == chainOfB.at(level))
        ++level;
    if (level == chainOfA.size() || level == chainOfB.size())
        return chainOfA.size() < chainOfB.size();
    const QRect first = chainOfA.at(level)->geometry();
    const QRect second = chainOfB.at(level)->geometry();
    const bool above = first.bottom() < second.top();
    const bool below = second.bottom() < first.top();
    const bool leftOf = first.right() < second.left();
    const bool rightOf = second.right() < first.left();
    // Down a column, or on to the top of the next one.
    const bool byColumns = (!leftOf && !rightOf && first.top() < second.top()) || (leftOf && second.top() <= first.top());
    return above || (!below && first.left() < second.left()) || byColumns;
}

// One stop of a Tab walk: the focused widget and whether its picture
// changed when the focus left it.
struct TabStop
{
    QWidget* widget = nullptr;
    bool focusShown = false;
};

// The widgets Tab visits from the focused one until the chain comes back.
QList<TabStop> walkTabChain(int limit)
{
    QList<TabStop> visited;
    QWidget* first = QApplication::focusWidget();
    for (int press = 0; press < limit; ++press) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            break;
        const QImage focused = focus->grab().toImage();
        QTest::keyClick(focus, Qt::Key_Tab);
        const bool shown = focus->grab().toImage() != focused;
        const auto known = std::find_if(visited.begin(), visited.end(), [&](const TabStop& stop) { return stop.widget == focus; });
        if (known == visited.end())
            visited << TabStop{focus, shown};
        else
            known->focusShown = known->focusShown || shown;
        if (QApplication::focusWidget() == first && press > 0)
            break;
    }
    return visited;
}

// Walks Tab from `start` and checks the stops inside `root`: every enabled
// editor is reached (plus `alsoReached`), in reading order, each drawing
// its focus. In a window of its own (`cyclic`) the chain may start over
// once: Tab from the last editor returns to the first.
void checkTabChain(QWidget* root, QWidget* start, bool cyclic, const QList<QWidget*>& alsoReached = {})
{
    start->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), start);
    // As after a Tab key: the window draws keyboard focus from now on.
    start->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    const QList<TabStop> visited = walkTabChain(400);

    QList<QWidget*> editors = alsoReached;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (widget->isVisible() && widget->isEnabled() && isEditor(widget))
            editors << widget;
    }
    // An item view counts as reached when its cell editor took the focus;
    // of radio buttons that exclude each other Tab stops on the checked one
    // (the arrow keys choose among them).
    const auto reached = [&](QWidget* editor) {
        auto* radio = qobject_cast<QRadioButton*>(editor);
        return std::any_of(visited.begin(), visited.end(), [&](const TabStop& stop) {
            auto* other = qobject_cast<QRadioButton*>(stop.widget);
            return stop.widget == editor || (qobject_cast<QAbstractItemView*>(editor) && editor->isAncestorOf(stop.widget))
                || (radio && other && radio->autoExclusive() && other->autoExclusive()
                    && radio->parentWidget() == other->parentWidget());
        });
    };
    QStringList missed;
    for (QWidget* editor : editors) {
        if (!reached(editor))
            missed << describe(editor);
    }
    QStringList order;
    QList<QWidget*> stopsInRoot;
    QStringList hidden;
    for (const TabStop& stop : visited) {
        order << describe(stop.widget);
        if (!root->isAncestorOf(stop.widget))
            continue;
        QWidget* owner = tabStopOwner(stop.widget, root);
        if (stopsInRoot.isEmpty() || stopsInRoot.last() != owner)
            stopsInRoot << owner;
        if (!stop.focusShown)
            hidden << describe(stop.widget);
    }
    QVERIFY2(missed.isEmpty(),
             qPrintable("not reached by Tab: " + missed.join(", ") + "\nTab order: " + order.join(", ")));
    if (cyclic && !stopsInRoot.isEmpty())
        stopsInRoot << stopsInRoot.first();
    QStringList backSteps;
    for (int i = 1; i < stopsInRoot.size(); ++i) {
        if (!readsBefore(stopsInRoot.at(i - 1), stopsInRoot.at(i)))
            backSteps << describe(stopsInRoot.at(i - 1)) + " -> " + describe(stopsInRoot.at(i));
    }
    QVERIFY2(backSteps.size() <= (cyclic ? 1 : 0),
             qPrintable("Tab goes back: " + backSteps.join(", ") + "\nTab order: " + order.join(", ")));
    QVERIFY2(hidden.isEmpty(), qPrintable("focus not drawn: " + hidden.join(", ")));
}

// The first enabled editor of `root` in reading order.
QWidget* firstEditor(QWidget* root)
{
    QWidget* first = nullptr;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (widget->isVisible() && widget->isEnabled() && isEditor(widget) && widget->focusPolicy() & Qt::TabFocus
            && (!first || readsBefore(widget, first)))
            first = widget;
    }
    return first;
}

// The dialogs and windows of the tool, on their own, on `project` (the
// CANopen fixture) and `other` (an empty project).
std::unique_ptr<QWidget> makeDialog(const QString& name, ObjectDataBase& project, ObjectDataBase& other)
{
    if (name == "EnergyBus device selection")
        return std::make_unique<EBDeviceSelectionDialog>();
    if (name == "EnergyBus comparison wizard") {
        auto dialog = std::make_unique<ProjectDiffDialog>();
        dialog->setReferenceDatabase(&other);
        dialog->setDatabase(&project);
        dialog->setWizardMode(true);
        dialog->removeJ1939Tabs();
        dialog->removeRawCanTab();
        dialog->compareObjects();
        return dialog;
    }
    if (name == "project transformer")
        return std::make_unique<ProjectTranformatorGui>();
    if (name == "search and replace") {
        auto dialog = std::make_unique<SearchReplaceDialog>();
        dialog->setDatabase(&project);
        dialog->setCurrentLine(0);
        return dialog;
    }
    if (name == "settings search") {
        auto dialog = std::make_unique<SearchSettingDialog>(nullptr);
        dialog->setSearchText("Node");
        return dialog;
    }
    if (name == "debug console") {
        auto dialog = std::make_unique<DebugConsoleDialog>();
        dialog->setDatabase(&project);
        return dialog;
    }
    if (name == "J1939 import" || name == "raw CAN import") {
        std::unique_ptr<LineImportDialog> dialog;
        if (name == "J1939 import")
            dialog = std::make_unique<J1939ProjectImportDialog>();
        else
            dialog = std::make_unique<RawCANProjectImportDialog>();
        dialog->setDatabase(&project);
        dialog->setLine(0);
        return dialog;
    }
    if (name.startsWith(QLatin1String("tool settings, "))) {
        auto dialog = std::make_unique<SettingsDialog>(nullptr, false);
        auto* tabs = dialog->findChild<QTabWidget*>();
        const QString tab = name.section(QStringLiteral(", "), 1);
        for (int i = 0; tabs && i < tabs->count(); ++i) {
            if (tabs->tabText(i).remove('&') == tab)
                tabs->setCurrentIndex(i);
        }
        if (!tabs || tabs->tabText(tabs->currentIndex()).remove('&') != tab)
            return nullptr;
        return dialog;
    }
    return nullptr;
}

}  // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        setUpGuiTestApplication();
    }
    void cleanup() { QCoreApplication::setApplicationName(QStringLiteral("J1939 Varnafold")); }

    // Tab reaches every enabled editor of the page, the tool-box items and
    // the line selector; on the page it goes in reading order and every
    // stop draws its focus.
    void tabReachesEveryEditorOfAPage_data()
    {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("subIndex");
        QTest::addColumn<QString>("tab");
        const QString j1939 = QStringLiteral("J1939 Varnafold");
        QTest::newRow("stack settings") << j1939 << "CANopen Stack Settings" << -1 << -1 << "";
        QTest::newRow("common settings") << j1939 << "Common Settings" << -1 << -1 << "";
        QTest::newRow("generator output") << j1939 << "Generator Output" << -1 << -1 << "";
        QTest::newRow("segment page") << j1939 << "CANopen Object Dictionary" << 0x2000 << -2 << "";
        for (const char* tab : {"Attributes", "Description", "Overview", "Meta data"})
            QTest::newRow(qPrintable(QStringLiteral("index page, ") + tab)) << j1939 << "CANopen Object Dictionary" << 0x2000 << -1 << tab;
        for (const char* tab : {"Attributes", "Description", "Meta data"})
            QTest::newRow(qPrintable(QStringLiteral("sub-index page, ") + tab)) << j1939 << "CANopen Object Dictionary" << 0x2000 << 1 << tab;
        for (const char* tab : {"Comment", "Additional Sections"})
            QTest::newRow(qPrintable(QStringLiteral("device description, ") + tab))
                << "CANopen Varnafold" << "CANopen Device Description" << -1 << -1 << tab;
        QTest::newRow("EnergyBus device settings") << "EnergyBus Quorrel" << "EnergyBus Device Settings" << -1 << -1 << "";
    }
    void tabReachesEveryEditorOfAPage()
    {
        QFETCH(QString, edition);
        QFETCH(QString, page);
        QFETCH(int, index);
        QFETCH(int, subIndex);
        QFETCH(QString, tab);
        QCoreApplication::setApplicationName(edition);
        ToolSettings::settings().setValue("General/metadata", true);
        // The controller and a battery: the attribute tables hold editors.
        Program program({"device_cnt=2", "device_1=1 EnergyBus Controller", "device_2=2 Battery"});
        QVERIFY(QTest::qWaitForWindowActive(program.window.get()));
        QWidget* target = program.window->page(page);
        QVERIFY(target);
        program.toolBox()->setCurrentWidget(target);
        if (auto* dictionary = qobject_cast<ObjectDictionaryForm*>(target)) {
            if (subIndex == -2)
                dictionary->showSegmentPage(1);
            else if (subIndex >= 0)
                dictionary->gotoSubIndex(ushort(index), uchar(subIndex));
            else
                dictionary->gotoIndex(ushort(index));
        }
        if (!tab.isEmpty()) {
            auto* dictionary = qobject_cast<ObjectDictionaryForm*>(target);
            auto* tabs = dictionary ? dictionary->currentPage()->findChild<QTabWidget*>("tabWidget")
                                    : target->findChild<QTabWidget*>();
            QVERIFY(tabs);
            QStringList texts;
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i).remove('&');
            QVERIFY2(texts.contains(tab), qPrintable(texts.join(", ")));
            tabs->setCurrentIndex(texts.indexOf(tab));
        }
        QTest::qWait(300);  // the change notices of the open are applied

        QList<QWidget*> window = {program.window->lineSelector()};
        for (QAbstractButton* item : program.toolBox()->findChildren<QAbstractButton*>("qt_toolbox_toolboxbutton")) {
            if (item->isVisible())
                window << item;
        }
        checkTabChain(target, program.window->lineSelector(), false, window);
    }

    // The same for the dialogs and windows the tool opens, walked from their
    // first editor.
    void tabReachesEveryEditorOfADialog_data()
    {
        QTest::addColumn<QString>("dialog");
        for (const char* name : {"EnergyBus device selection", "EnergyBus comparison wizard", "project transformer",
                                 "search and replace", "settings search", "debug console", "J1939 import",
                                 "raw CAN import", "tool settings, General", "tool settings, Post Generation",
                                 "tool settings, EDS Checker", "tool settings, Advanced"})
            QTest::newRow(name) << name;
    }
    void tabReachesEveryEditorOfADialog()
    {
        QFETCH(QString, dialog);
        const WindowFixture program;  // the window sets the program's style
        ObjectDataBase project;
        buildCanopenFixture(project);
        ObjectDataBase other;
        other.createNewDataBase();
        std::unique_ptr<QWidget> shown = makeDialog(dialog, project, other);
        QVERIFY(shown);
        shown->show();
        QApplication::setActiveWindow(shown.get());
        QVERIFY(QTest::qWaitForWindowActive(shown.get()));
        QWidget* first = firstEditor(shown.get());
        QVERIFY(first);
        checkTabChain(shown.get(), first, true);
    }

    // A tool-box item reached by Tab draws its focus and opens its page
    // with Space.
    void theFocusedToolBoxItemShowsItAndOpensWithSpace()
    {
        Program program;
        QVERIFY(QTest::qWaitForWindowActive(program.window.get()));
        QList<QAbstractButton*> items;
        for (QAbstractButton* item : program.toolBox()->findChildren<QAbstractButton*>("qt_toolbox_toolboxbutton")) {
            if (item->isVisible())
                items << item;
        }
        QVERIFY(items.size() >= 3);
        QAbstractButton* item = items.at(2);
        const QImage plain = item->grab().toImage();
        item->setFocus(Qt::TabFocusReason);
        QVERIFY(item->hasFocus());
        QVERIFY(item->grab().toImage() != plain);
        QTest::keyClick(item, Qt::Key_Space);
        QCOMPARE(program.toolBox()->currentIndex(), 2);
    }

    // Actions without a shortcut of their own take Qt's standard key, and
    // no key sequence belongs to two actions.
    void shortcutsAreThePartsOrTheStandardKeys_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<QKeySequence>>("allowed");
        const auto standard = [](QKeySequence::StandardKey key, const char* fallback) {
            QList<QKeySequence> keys = QKeySequence::keyBindings(key);
            keys << QKeySequence(QLatin1String(fallback));
            return keys;
        };
        QTest::newRow("Save as") << "actionSave_Project_as" << standard(QKeySequence::SaveAs, "Ctrl+Shift+S");
        QTest::newRow("Close") << "actionClose_Project" << standard(QKeySequence::Close, "Ctrl+W");
        QTest::newRow("Quit") << "actionQuit" << standard(QKeySequence::Quit, "Ctrl+Q");
        QTest::newRow("Delete") << "actionDelete" << standard(QKeySequence::Delete, "Del");
        QTest::newRow("Search and replace") << "actionSearchReplace" << standard(QKeySequence::Replace, "Ctrl+H");
        QTest::newRow("Generate") << "actionGenerate_Output" << QList<QKeySequence>{QKeySequence("Ctrl+G")};
        QTest::newRow("Search setting") << "actionSearch_setting" << QList<QKeySequence>{QKeySequence("Ctrl+F")};
        QTest::newRow("Help") << "action_Hel_p" << QList<QKeySequence>{QKeySequence("F1")};
        QTest::newRow("Undo") << "actionUndo" << standard(QKeySequence::Undo, "Ctrl+Z");
        QTest::newRow("Redo") << "actionRedo" << standard(QKeySequence::Redo, "Ctrl+Shift+Z");
        QTest::newRow("Copy") << "actionCopy" << standard(QKeySequence::Copy, "Ctrl+C");
        QTest::newRow("Cut") << "actionCut" << standard(QKeySequence::Cut, "Ctrl+X");
        QTest::newRow("Paste") << "actionPaste" << standard(QKeySequence::Paste, "Ctrl+V");
    }
    void shortcutsAreThePartsOrTheStandardKeys()
    {
        QFETCH(QString, name);
        QFETCH(QList<QKeySequence>, allowed);
        Program program;
        QAction* action = program.window->findChild<QAction*>(name);
        QVERIFY(action);
        QVERIFY(!action->shortcuts().isEmpty());
        for (const QKeySequence& key : action->shortcuts())
            QVERIFY2(allowed.contains(key), qPrintable(key.toString()));

        QHash<QKeySequence, QString> owners;
        for (QAction* any : program.window->form()->actions()) {
            for (const QKeySequence& key : any->shortcuts()) {
                QVERIFY2(!owners.contains(key), qPrintable(key.toString() + " belongs to " + owners.value(key)
                                                           + " and " + any->objectName()));
                owners.insert(key, any->objectName());
            }
        }
    }

    // F1 reaches the help though its action is in no menu: the help viewer
    // shows the manual's HTML form at the section of the current page (the
    // top for a page without one).
    void f1OpensTheHelpAtThePage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("anchor");
        QTest::newRow("common settings") << "Common Settings" << "GeneralSettings";
        QTest::newRow("object dictionary") << "CANopen Object Dictionary" << "ObjectDictionary";
        QTest::newRow("device description") << "CANopen Device Description" << "DeviceDescription";
        QTest::newRow("generator output") << "Generator Output" << "GeneratorOutput";
        QTest::newRow("stack settings") << "CANopen Stack Settings" << "_top";
    }
    void f1OpensTheHelpAtThePage()
    {
        QFETCH(QString, page);
        QFETCH(QString, anchor);
        Program program;
        QVERIFY(QTest::qWaitForWindowActive(program.window.get()));
        QWidget* target = program.window->page(page);
        QVERIFY(target);
        program.toolBox()->setCurrentWidget(target);
        DialogAnswerer answers;
        QTest::keyClick(program.window.get(), Qt::Key_F1);
        QVERIFY2(answers.texts.isEmpty(), qPrintable(answers.texts.join('|')));
        HelpViewerDialog* viewer = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* help = qobject_cast<HelpViewerDialog*>(widget))
                viewer = help;
        }
        QVERIFY(viewer);
        QVERIFY(viewer->isVisible());
        QTextBrowser* browser = viewer->textBrowser();
        QCOMPARE(browser->source(),
                 QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + "/doc/manual_05423_en.html"));
        // The anchor's block is at the top of the view (or the view at its end).
        qreal top = -1;
        QTextDocument* document = browser->document();
        for (QTextBlock block = document->begin(); block.isValid() && top < 0; block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (it.fragment().charFormat().anchorNames().contains(anchor))
                    top = document->documentLayout()->blockBoundingRect(block).top();
            }
        }
        QVERIFY2(top >= 0, qPrintable(anchor));
        QScrollBar* scroll = browser->verticalScrollBar();
        QVERIFY2(qAbs(scroll->value() - qMin<qreal>(top, scroll->maximum())) <= 2,
                 qPrintable(QString("%1 at %2, view at %3").arg(anchor).arg(top).arg(scroll->value())));
        if (anchor != "_top")
            QVERIFY(scroll->value() > 0);
        viewer->hide();
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
