#include "framework/brisaltreewidget.h"
#include "guitestsupport.h"
#include "objectdatabase.h"
#include "objectdictionary/objectdictionaryform.h"
#include "odfixture.h"
#include "shell/pxamainwindow.h"
#include "shell/pxamainwindowform.h"
#include "toolsettings.h"
#include "windowfixture.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolBox>
#include <QTreeWidgetItem>
#include <QtTest>

#include <memory>

namespace {

// The window of main() on the CANopen fixture, shown and active.
struct Program : WindowFixture
{
    QTemporaryDir dir;

    Program() : WindowFixture({"ozl"}, "1")
    {
        {
            ObjectDataBase fixture;
            buildCanopenFixture(fixture);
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

// The widgets Tab visits from the focused one until the chain comes back.
QList<QWidget*> walkTabChain(int limit)
{
    QList<QWidget*> visited;
    QWidget* first = QApplication::focusWidget();
    for (int press = 0; press < limit; ++press) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            break;
        if (!visited.contains(focus))
            visited << focus;
        QTest::keyClick(focus, Qt::Key_Tab);
        if (QApplication::focusWidget() == first && press > 0)
            break;
    }
    return visited;
}

}  // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }

    // Tab reaches every enabled editor of the page, the tool-box items and
    // the line selector.
    void tabReachesEveryEditorOfAPage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("subIndex");
        QTest::addColumn<QString>("tab");
        QTest::newRow("stack settings") << "CANopen Stack Settings" << -1 << -1 << "";
        QTest::newRow("common settings") << "Common Settings" << -1 << -1 << "";
        QTest::newRow("generator output") << "Generator Output" << -1 << -1 << "";
        QTest::newRow("segment page") << "CANopen Object Dictionary" << 0x2000 << -2 << "";
        for (const char* tab : {"Attributes", "Description", "Overview", "Meta data"})
            QTest::newRow(qPrintable(QStringLiteral("index page, ") + tab)) << "CANopen Object Dictionary" << 0x2000 << -1 << tab;
        for (const char* tab : {"Attributes", "Description", "Meta data"})
            QTest::newRow(qPrintable(QStringLiteral("sub-index page, ") + tab)) << "CANopen Object Dictionary" << 0x2000 << 1 << tab;
    }
    void tabReachesEveryEditorOfAPage()
    {
        QFETCH(QString, page);
        QFETCH(int, index);
        QFETCH(int, subIndex);
        QFETCH(QString, tab);
        QSettings(ToolSettings::organization(), ToolSettings::applicationKey()).setValue("General/metadata", true);
        Program program;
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
            if (!tab.isEmpty()) {
                auto* tabs = dictionary->currentPage()->findChild<QTabWidget*>("tabWidget");
                QVERIFY(tabs);
                QStringList texts;
                for (int i = 0; i < tabs->count(); ++i)
                    texts << tabs->tabText(i);
                QVERIFY2(texts.contains(tab), qPrintable(texts.join(", ")));
                tabs->setCurrentIndex(texts.indexOf(tab));
            }
        }
        QTest::qWait(300);  // the change notices of the open are applied
        program.window->lineSelector()->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), program.window->lineSelector());

        const QList<QWidget*> visited = walkTabChain(400);

        QList<QWidget*> editors = {program.window->lineSelector()};
        for (QAbstractButton* item : program.toolBox()->findChildren<QAbstractButton*>("qt_toolbox_toolboxbutton")) {
            if (item->isVisible())
                editors << item;
        }
        for (QWidget* widget : target->findChildren<QWidget*>()) {
            if (widget->isVisible() && widget->isEnabled() && isEditor(widget))
                editors << widget;
        }
        // An item view counts as reached when its cell editor took the focus.
        const auto reached = [&](QWidget* editor) {
            return std::any_of(visited.begin(), visited.end(), [&](QWidget* widget) {
                return widget == editor || (qobject_cast<QAbstractItemView*>(editor) && editor->isAncestorOf(widget));
            });
        };
        QStringList missed;
        for (QWidget* editor : editors) {
            if (!reached(editor))
                missed << describe(editor);
        }
        QStringList order;
        for (QWidget* widget : visited)
            order << describe(widget);
        QVERIFY2(missed.isEmpty(),
                 qPrintable("not reached by Tab: " + missed.join(", ") + "\nTab order: " + order.join(", ")));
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

    // F1 reaches the help though its action is in no menu; without the
    // help file it says so.
    void f1OpensTheHelp()
    {
        Program program;
        QVERIFY(QTest::qWaitForWindowActive(program.window.get()));
        DialogAnswerer answers;
        QTest::keyClick(program.window.get(), Qt::Key_F1);
        QCOMPARE(answers.texts.size(), 1);
        QVERIFY2(answers.texts.first().startsWith("The help file ") && answers.texts.first().endsWith(" cannot be opened."),
                 qPrintable(answers.texts.first()));
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
