#pragma once

#include <QList>
#include <QStringList>
#include <QString>

class QCheckBox;
class QComboBox;
class QTableWidget;
class QWidget;

// The tables of the settings pages: one setting per row, the label in
// column 0 and the value in column 1 (or the label in the vertical header
// of a one-column table). Check boxes and combo boxes are cell widgets.
namespace SettingsTable {

enum class Editor { Text, Check, Combo, None };

// One row as a page declares it.
struct Row
{
    const char* label;
    const char* item;  // GeneralSettings item; nullptr: none
    Editor editor = Editor::Text;
    const char* formText = "";  // the text before the first load
    const char* tooltip = nullptr;
    const char* valueTooltip = nullptr;
};

// A two-column table (headers hidden, alternating colours, no selection)
// or, with `labelsInHeader`, a one-column table headed "Value" with the
// labels in the vertical header. Texts are translated in `context`.
QTableWidget* create(QWidget* parent, const QString& objectName, const QList<Row>& rows, const char* context,
                     bool labelsInHeader = false);

// The column of the values of a table made by create().
int valueColumn(const QTableWidget* table);

QCheckBox* placeCheckBox(QTableWidget* table, int row, int column);
QComboBox* placeComboBox(QTableWidget* table, int row, int column, const QStringList& entries);
QCheckBox* checkBox(const QTableWidget* table, int row, int column);
QComboBox* comboBox(const QTableWidget* table, int row, int column);

// Resizes the rows of every table among the widget's descendants and puts
// each table's cell widgets right after the table in the tab order; a
// table headed "Value" keeps that header and its cell widgets unclipped.
void finishTables(QWidget* widget);

// Makes the cell enabled and editable, or inert (no flags).
void setCellActive(QTableWidget* table, int row, int column, bool active);

// A combo box keeps the text it was loaded from while no entry matches it:
// a save then stores that text again, never "-1".
void loadComboIndex(QComboBox* combo, const QString& stored, qint64 index);
QString comboText(const QComboBox* combo);

} // namespace SettingsTable
