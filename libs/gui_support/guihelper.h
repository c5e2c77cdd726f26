#pragma once

#include "fennix_global.h"

#include <QMessageBox>
#include <QString>
#include <QVariant>

class QComboBox;
class QLabel;
class QSettings;
class QTableWidget;
class QWidget;

// Message boxes placed over a parent and the saving and restoring of a
// form's input widgets in QSettings.
//
// Settings store: every persistence function takes an optional store. Given
// one, it is used as it is (inside its current group) and not deleted.
// Without one, an empty iniFile means the application's own store
// (organisation name, application property "AppNameWithVersion"), otherwise
// the INI file iniFile.
//
// saveSettings writes, under `group`, one key per named child widget (any
// depth), named after the widget's object name:
//   QLineEdit (not read-only, not the editor of a spin or combo box)  text
//   QCheckBox   check state as int        QRadioButton  checked
//   QSpinBox    value                     QPlainTextEdit text
//   QComboBox   name + "_data": user-role data of the current item, when it
//               has some; otherwise name: current text
//   widgets inheriting "QHexEdit"  property "data"
//   QGroupBox   checked (checkable group boxes only)
//   QTableWidget with the dynamic property "SaveTable": a sub-group named
//               after the table, "<row>/<column>/Type" (1 line edit cell
//               widget, 0 plain item) and ".../Value" (the text)
// A widget with an empty object name or with the dynamic property
// "ExcludeSaving" (whatever its value) is left out; tables only need
// "SaveTable".
//
// GUI thread only.
class FENNIX_EXPORT GuiHelper
{
public:
    // Modal box centred over the parent; returns the pressed standard button.
    static int showMessageBox(QWidget* parent, QString title, QString text, QString informativeText,
                              QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                              QMessageBox::Icon icon = QMessageBox::Information);
    // Non-modal box, a child of the parent, centred over it; shows nothing
    // without a parent. Always returns -1.
    static int showNonBlockingMessageBox(QWidget* parent, QString title, QString text, QString informativeText,
                                         QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                         QMessageBox::Icon icon = QMessageBox::Information);

    static void saveSettings(QWidget* widget, QString group, QString iniFile = QString(),
                             QSettings* settings = nullptr);
    // Applies the stored values; a missing key leaves its widget as it is,
    // except that a combo box whose "_data" value no item carries loses its
    // current item. Tables take only the rows and columns they have.
    // False, touching nothing, when the group does not exist.
    static bool restoreSettings(QWidget* widget, QString group, QString iniFile = QString(),
                                QSettings* settings = nullptr);

    static void saveSetting(QString group, QString key, QVariant value, QString iniFile = QString(),
                            QSettings* settings = nullptr);
    // Invalid when missing.
    static QVariant restoreSetting(QString group, QString key, QString iniFile = QString(),
                                   QSettings* settings = nullptr);

    static void makeLabelBold(QLabel* label, bool bold);
    // Selects the first item whose user-role data equals value. index gets the
    // matching position, or the item count when none matched.
    static bool setComboboxValue(QComboBox* box, QVariant value, int* index = nullptr);

private:
    static void saveTable(QTableWidget* table, QSettings& settings);
    static void restoreTable(QTableWidget* table, QSettings& settings);
};
