#pragma once

#include <QDialog>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLineEdit;
class QTabWidget;

// The dialog of "&Settings": user settings of groups General and EDSChecker,
// which it reads and writes itself, and seven project items, which the
// window fills in (setValue) and writes back (getValue) after exec().
class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    enum ProjectValue {
        PostGenEnabled = 0,
        PostGenCommand = 1,
        PostGenArguments = 2,
        PostGenWait = 3,
        GenerateML = 4,
        DisableDocu = 5,
        StackPath = 6
    };
    Q_ENUM(ProjectValue)

    SettingsDialog(QWidget* parent, bool j1939Edition);
    ~SettingsDialog() override;

    QVariant getValue(ProjectValue id) const;
    void setValue(ProjectValue id, const QVariant& value);

    QTabWidget* tabs() const { return mTabs; }

public slots:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();
    void on_btnFileSelect_clicked();
    void on_btnPathSelect_clicked();
    void on_gbProjectPostGen_toggled(bool checked);
    void on_gbGlobalPostGen_toggled(bool checked);

private:
    // The dialog's tabs and buttons; each tab built by a step of its own.
    void buildForm();
    QWidget* buildGeneralTab();
    QWidget* buildPostGenerationTab();
    // A checkable group of a post-generation command, its arguments and
    // whether the run waits for it.
    QGroupBox* postGenerationGroup(const QString& title, const char* name, const char* command, const char* arguments,
                                   const char* wait, QLineEdit*& commandEdit, QLineEdit*& argumentEdit,
                                   QCheckBox*& waitBox);
    QWidget* buildEdsCheckerTab();
    QWidget* buildAdvancedTab();
    void fillFromUserSettings();
    QCheckBox* checkBox(const QString& text, const char* name);
    QLineEdit* lineEdit(const char* name);

    bool mJ1939Edition = false;
    QTabWidget* mTabs = nullptr;
    QDialogButtonBox* mButtons = nullptr;
    QCheckBox* chLastProject = nullptr;
    QCheckBox* chImplInfo = nullptr;
    QCheckBox* chFocusMask = nullptr;
    QCheckBox* chClear = nullptr;
    QCheckBox* chWarn = nullptr;
    QCheckBox* chShowMetaData = nullptr;
    QCheckBox* chShowRarelyUsed = nullptr;
    QComboBox* cbLineEnding = nullptr;
    QLineEdit* edtCoPath = nullptr;
    QGroupBox* gbGlobalPostGen = nullptr;
    QLineEdit* edtPostCommandGlobal = nullptr;
    QLineEdit* edtPGCArgsGlobal = nullptr;
    QCheckBox* cbWaitPostGenGlobal = nullptr;
    QGroupBox* gbProjectPostGen = nullptr;
    QLineEdit* edtPostCommandProject = nullptr;
    QLineEdit* edtPGCArgsProject = nullptr;
    QCheckBox* cbWaitPostGenProject = nullptr;
    QLineEdit* edtPath = nullptr;
    QCheckBox* chCheckEDS = nullptr;
    QCheckBox* chDisableCheck = nullptr;
    QCheckBox* cbIgnoreTql = nullptr;
    QCheckBox* cbDisableAutoCorrection = nullptr;
    QCheckBox* cbAlwaysML = nullptr;
    QCheckBox* cbDisableDocu = nullptr;
    QCheckBox* cbInternal = nullptr;
    QLineEdit* edtDateTimeFormat = nullptr;
};
