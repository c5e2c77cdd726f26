/*
 * Checks the settings dialog on its own and as the main window opens it. The dialog handles two
 * kinds of values: those of the user, which it reads from and writes to the tool settings itself,
 * and those of the project, which the window passes in and takes back through setValue() and
 * getValue(). The tests look up controls by their object names, confirm or cancel, and compare the
 * stores afterwards. The tool settings are shared by all tests and are emptied before each one.
 */
#include "framework/filedialogs.h"
#include "guitestsupport.h"
#include "projectoptions.h"
#include "settings/settingsdialog.h"
#include "shell/pxamainwindowform.h"
#include "toolsettings.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTest>

#include <optional>

namespace {

// Searches all levels below the dialog for a widget with this object name and type. A wrong name
// or type ends the whole test program through qFatal, so callers may use the result without a
// check for null.
template <typename T>
T* control(QDialog& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QLatin1String(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

}  // namespace

class TestSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpGuiTestApplication(); }
    // Several tests rely on absent keys, so nothing stored by an earlier test may remain.
    void init() { ToolSettings::settings().clear(); }

    // With nothing stored, everything shows unticked or empty, and confirming
    // stores exactly that.
    void untouchedDialogStoresItsDefaults_data()
    {
        // One key that confirming writes, with its expected value. The rows cover the different
        // ways of storing: a tick as 0 or as false, a group box as the text "false", and the line
        // ending as an index.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("int box") << "General/loadlastproject" << QVariant(0);
        QTest::newRow("int box, not translated") << "General/clearlogging" << QVariant(0);
        QTest::newRow("bool box") << "General/metadata" << QVariant(false);
        QTest::newRow("text true/false") << "General/postGenEnabled" << QVariant("false");
        QTest::newRow("entry index") << "General/line_ending_index" << QVariant(0);
        QTest::newRow("empty date format") << "General/date_time_format" << QVariant(QString());
        QTest::newRow("EDS checker path") << "EDSChecker/EDSCheckerPath" << QVariant(QString());
        QTest::newRow("EDS check") << "EDSChecker/checkeds" << QVariant(false);
    }
    void untouchedDialogStoresItsDefaults()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        SettingsDialog dialog(nullptr, false);
        QCOMPARE(control<QComboBox>(dialog, "cbLineEnding")->currentText(), QStringLiteral("native (current OS)"));
        // Goes through all check boxes found in the dialog, so one that is ticked by default fails
        // here without having a row of its own.
        for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
            QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
        QVERIFY(!control<QGroupBox>(dialog, "gbGlobalPostGen")->isChecked());
        QVERIFY(!control<QGroupBox>(dialog, "gbProjectPostGen")->isChecked());
        // Opening the dialog must not write anything; the key may appear only after the click on
        // OK.
        QVERIFY(!ToolSettings::settings().contains(key));
        control<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Compared as text, because a settings file may give a number or a bool back as a string:
        // QVariant(0) becomes "0" and QVariant(false) becomes "false".
        QCOMPARE(ToolSettings::settings().value(key).toString(), stored.toString());
    }

    void storedSettingsAreShownAndKept()
    {
        {
            // The block closes this settings object before the dialog opens and reads the values.
            QSettings settings = ToolSettings::settings();
            settings.setValue("General/implinfo", 1);
            settings.setValue("General/warnbeforedeleting", 2);  // only 1 ticks
            settings.setValue("General/rarelyused", true);
            // The index of "Linux (LF)"; index 0 is "native (current OS)".
            settings.setValue("General/line_ending_index", 2);
            settings.setValue("General/postGenEnabled", "true");
            settings.setValue("General/postgenerationcommand", "/bin/echo");
            settings.setValue("General/date_time_format", "yyyy");
            settings.setValue("EDSChecker/checkeds", true);
        }
        SettingsDialog dialog(nullptr, false);
        QVERIFY(control<QCheckBox>(dialog, "chImplInfo")->isChecked());
        QVERIFY(!control<QCheckBox>(dialog, "chWarn")->isChecked());
        QVERIFY(control<QCheckBox>(dialog, "chShowRarelyUsed")->isChecked());
        QCOMPARE(control<QComboBox>(dialog, "cbLineEnding")->currentText(), QStringLiteral("Linux (LF)"));
        QVERIFY(control<QGroupBox>(dialog, "gbGlobalPostGen")->isChecked());
        QCOMPARE(control<QLineEdit>(dialog, "edtPostCommandGlobal")->text(), QStringLiteral("/bin/echo"));
        QCOMPARE(control<QLineEdit>(dialog, "edtDateTimeFormat")->text(), QStringLiteral("yyyy"));
        QVERIFY(control<QCheckBox>(dialog, "chCheckEDS")->isChecked());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Settings - J1939 Varnafold"));

        // Calls the slot directly, which saves just as the OK button does.
        dialog.on_buttonBox_accepted();
        QSettings settings = ToolSettings::settings();
        QCOMPARE(settings.value("General/implinfo").toInt(), 1);
        // The stored 2 was shown as unticked, so confirming writes 0 in its place. Values that the
        // dialog can show, such as the 1 of implinfo, come back unchanged.
        QCOMPARE(settings.value("General/warnbeforedeleting").toInt(), 0);
        QCOMPARE(settings.value("General/line_ending_index").toInt(), 2);
        QCOMPARE(settings.value("General/postGenEnabled").toString(), QStringLiteral("true"));
        QCOMPARE(settings.value("General/date_time_format").toString(), QStringLiteral("yyyy"));
    }

    void cancelWritesNothing()
    {
        SettingsDialog dialog(nullptr, false);
        control<QCheckBox>(dialog, "chLastProject")->setChecked(true);
        control<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // The settings were empty at the start, so this covers every key: neither opening nor
        // cancelling the dialog may write one.
        QVERIFY(ToolSettings::settings().allKeys().isEmpty());
    }

    void j1939EditionDisablesTabsAndHidesBoxes_data()
    {
        QTest::addColumn<bool>("j1939");
        QTest::newRow("J1939 edition") << true;
        QTest::newRow("other editions") << false;
    }
    void j1939EditionDisablesTabsAndHidesBoxes()
    {
        QFETCH(bool, j1939);
        // Stored before the dialog is built, so that its box starts ticked in both editions, even
        // where it is hidden.
        ToolSettings::settings().setValue("General/focusmask", 1);
        SettingsDialog dialog(nullptr, j1939);
        // isVisible() is true only when the parents are shown too; without this call the boxes
        // would count as hidden in the other editions as well.
        dialog.show();
        QTabWidget* tabs = dialog.tabs();
        QCOMPARE(tabs->count(), 4);
        QCOMPARE(tabs->tabText(2), QStringLiteral("EDS Checker"));
        QCOMPARE(tabs->isTabEnabled(2), !j1939);
        QCOMPARE(tabs->isTabEnabled(3), !j1939);
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(control<QCheckBox>(dialog, "chFocusMask")->isVisible(), !j1939);
        QCOMPARE(control<QCheckBox>(dialog, "chWarn")->isVisible(), !j1939);
        // Hidden controls are written like the others.
        dialog.on_buttonBox_accepted();
        QCOMPARE(ToolSettings::settings().value("General/focusmask").toInt(), 1);
    }

    void postGenerationGroupsExcludeEachOther()
    {
        SettingsDialog dialog(nullptr, false);
        auto* global = control<QGroupBox>(dialog, "gbGlobalPostGen");
        auto* project = control<QGroupBox>(dialog, "gbProjectPostGen");
        // Ticked before the project's group, to show that the project's group disables the global
        // one but leaves its tick alone.
        global->setChecked(true);
        dialog.setValue(SettingsDialog::PostGenEnabled, true);
        QVERIFY(!global->isEnabled());
        QVERIFY(global->isChecked());
        QCOMPARE(global->toolTip(), QStringLiteral("Disabled because project post generation is enabled."));
        QCOMPARE(dialog.getValue(SettingsDialog::PostGenEnabled), QVariant(true));
        // Unticking the project's group gives the global one back and removes the tool tip with
        // the reason.
        project->setChecked(false);
        QVERIFY(global->isEnabled());
        QVERIFY(global->toolTip().isEmpty());
        project->setChecked(true);
        // Ticking the project's group has just disabled the global one again. It is enabled by
        // hand to test the opposite direction, in which the global group unticks the project's.
        global->setEnabled(true);
        // The global group still has its tick from the start, and setChecked() with an unchanged
        // value emits no signal. It has to be unticked first for the next line to count as a
        // change.
        global->setChecked(false);
        global->setChecked(true);
        QVERIFY(!project->isChecked());
    }

    void valuesOfTheProjectItems()
    {
        SettingsDialog dialog(nullptr, false);
        dialog.setValue(SettingsDialog::PostGenCommand, "tool");
        dialog.setValue(SettingsDialog::StackPath, "/opt/stack");
        // A text, as the project stores it; it has to tick the box just as a bool would.
        dialog.setValue(SettingsDialog::GenerateML, "true");
        QCOMPARE(control<QLineEdit>(dialog, "edtPostCommandProject")->text(), QStringLiteral("tool"));
        QCOMPARE(control<QLineEdit>(dialog, "edtCoPath")->text(), QStringLiteral("/opt/stack"));
        QVERIFY(control<QCheckBox>(dialog, "cbAlwaysML")->isChecked());
        // A number without a value behind it gives an invalid QVariant.
        QCOMPARE(dialog.getValue(SettingsDialog::ProjectValue(7)), QVariant());
    }

    void pathButtonsAskAndCancelChangesNothing()
    {
        QList<FileDialogs::Kind> asked;
        // Captured by reference, so that each assignment below sets the answer to the next click.
        QString answer = "/opt/stack";
        FileDialogs::setHandler([&](FileDialogs::Kind kind, const QString& caption, const QString&, const QString&) {
            asked << kind;
            Q_UNUSED(caption)
            return answer;
        });
        SettingsDialog dialog(nullptr, false);
        control<QPushButton>(dialog, "btnPathSelect")->click();
        QCOMPARE(control<QLineEdit>(dialog, "edtCoPath")->text(), QStringLiteral("/opt/stack"));
        // An empty answer stands for a cancelled file dialog; the path chosen before must stay.
        answer.clear();
        control<QPushButton>(dialog, "btnPathSelect")->click();
        QCOMPARE(control<QLineEdit>(dialog, "edtCoPath")->text(), QStringLiteral("/opt/stack"));
        answer = "/usr/bin/checker.exe";
        control<QPushButton>(dialog, "btnFileSelect")->click();
        QCOMPARE(control<QLineEdit>(dialog, "edtPath")->text(), answer);
        // The handler refers to local variables of this test, so it is removed before they go out
        // of scope.
        FileDialogs::setHandler(nullptr);
        // The cancelled question counts as well, which is why Folder appears twice before Open.
        QCOMPARE(asked, (QList<FileDialogs::Kind>{FileDialogs::Kind::Folder, FileDialogs::Kind::Folder,
                                                  FileDialogs::Kind::Open}));
    }

    // The window fills the project items in and writes the changed ones back.
    void windowStoresTheProjectItems()
    {
        WindowFixture program;
        program.database.setMiscSetting("postgencmd", "old");
        program.database.setMiscSetting("generateML", "true");
        // Deliberately contradicts the project's generateML, to show which of the two the window
        // puts into the dialog.
        ToolSettings::settings().setValue("General/alwaysml", false);
        DialogAnswerer answers;
        // Runs in place of the user when the window opens its dialog, and returns the result code
        // the window gets. Returning Rejected early leaves the project items as they were, so the
        // comparisons below fail.
        answers.dialogs = [](QDialog* dialog) {
            auto* settings = qobject_cast<SettingsDialog*>(dialog);
            if (!settings)
                return int(QDialog::Rejected);
            // The project item, not the user copy, decides the check box.
            if (!settings->getValue(SettingsDialog::GenerateML).toBool())
                return int(QDialog::Rejected);
            settings->setValue(SettingsDialog::PostGenCommand, "/usr/bin/make");
            settings->setValue(SettingsDialog::PostGenEnabled, true);
            control<QCheckBox>(*dialog, "chShowMetaData")->setChecked(true);
            settings->on_buttonBox_accepted();
            return settings->result();
        };
        program.window->on_actionSettings_triggered();
        QCOMPARE(answers.dialogTitles, QStringList{"Settings - J1939 Varnafold"});
        QCOMPARE(program.database.getMiscSetting("postgencmd"), QStringLiteral("/usr/bin/make"));
        // Set as a bool in the dialog, but kept in the project as the text "true".
        QCOMPARE(program.database.getMiscSetting("postGenEnabled"), QStringLiteral("true"));
        QCOMPARE(program.database.getMiscSetting("generateML"), QStringLiteral("true"));
        // Was false before: confirming also writes the state of the box, which came from the
        // project, to the user settings.
        QCOMPARE(ToolSettings::settings().value("General/alwaysml").toBool(), true);
        // Unchanged unticked items are not written.
        QCOMPARE(program.database.getMiscSetting("disableDocu"), QString());
        // The box for the metadata, ticked in the dialog, takes effect in the open window without
        // a restart.
        QVERIFY(program.window->form()->actionProjecttransformer->isVisible());
        QVERIFY(answers.texts.isEmpty());
    }

    // The project's check boxes show an item as post-generation and the
    // generators read it; confirming them unchanged keeps the stored text.
    void projectFlagsShowWhatGenerationReads_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        // Expected both from the generator's options and from the check box. The items follow
        // different rules: generateML is on for "true" but not for "1" or "TRUE", while
        // postGenEnabled is on for "1" and off for " 0" and "False".
        QTest::addColumn<bool>("on");
        // Plain int copies, because the type of each value must match the int column; the
        // enumerators have a type of their own.
        const int ml = SettingsDialog::GenerateML;
        const int docu = SettingsDialog::DisableDocu;
        const int postGen = SettingsDialog::PostGenEnabled;
        QTest::newRow("generateML true") << "generateML" << ml << "true" << true;
        QTest::newRow("generateML 1") << "generateML" << ml << "1" << false;
        QTest::newRow("generateML TRUE") << "generateML" << ml << "TRUE" << false;
        QTest::newRow("disableDocu 1") << "disableDocu" << docu << "1" << false;
        QTest::newRow("postGenEnabled 1") << "postGenEnabled" << postGen << "1" << true;
        QTest::newRow("postGenEnabled blank 0") << "postGenEnabled" << postGen << " 0" << false;
        QTest::newRow("postGenEnabled False") << "postGenEnabled" << postGen << "False" << false;
    }
    void projectFlagsShowWhatGenerationReads()
    {
        QFETCH(QString, item);
        QFETCH(int, id);
        QFETCH(QString, text);
        QFETCH(bool, on);
        WindowFixture program;
        QVERIFY(program.database.setMiscSetting(item, text));
        // Reads the database in the way the generators do, before any dialog has been opened.
        const ProjectOptions options = ProjectOptions::read(&program.database);
        // Maps the name of the item to its option, so that one comparison serves all rows.
        const QHash<QString, bool> generation{{"generateML", options.generateMultiLine},
                                              {"disableDocu", options.documentationDisabled},
                                              {"postGenEnabled", options.postGeneration.enabled}};
        QCOMPARE(generation.value(item), on);
        // Empty until the handler has run, which tells a dialog that never opened apart from an
        // unticked box.
        std::optional<bool> shown;
        DialogAnswerer answers;
        answers.dialogs = [&shown, id](QDialog* dialog) {
            auto* settings = qobject_cast<SettingsDialog*>(dialog);
            if (!settings)
                return int(QDialog::Rejected);
            // Taken before confirming, so it is the state the window has put in.
            shown = settings->getValue(SettingsDialog::ProjectValue(id)).toBool();
            settings->on_buttonBox_accepted();
            return settings->result();
        };
        program.window->on_actionSettings_triggered();
        QVERIFY(shown.has_value());
        QCOMPARE(*shown, on);
        // The text itself has to survive: a "1" must not turn into "true", nor " 0" into "false",
        // merely because the dialog was confirmed.
        QCOMPARE(program.database.getMiscSetting(item), text);
    }

    void itemsRefusedByABlockedDatabaseAreReported()
    {
        WindowFixture program;
        DialogAnswerer answers;
        answers.dialogs = [](QDialog* dialog) {
            auto* settings = qobject_cast<SettingsDialog*>(dialog);
            settings->setValue(SettingsDialog::PostGenCommand, "/usr/bin/make");
            settings->on_buttonBox_accepted();
            return settings->result();
        };
        // Blocked only while the window writes the items back. The dialog itself still opens and
        // is accepted, so the refusal has to show when its values are stored.
        program.database.setBlocked(true);
        program.window->on_actionSettings_triggered();
        program.database.setBlocked(false);
        // Nothing was stored for this item before, so an empty string shows that the new command
        // was not written.
        QCOMPARE(program.database.getMiscSetting("postgencmd"), QString());
        // Exactly one message is expected, and it has to name the item that was not stored.
        QCOMPARE(answers.texts.size(), 1);
        QVERIFY2(answers.texts.first().contains("postgencmd"), qPrintable(answers.texts.first()));
    }
};

QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
