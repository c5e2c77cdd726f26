#pragma once

#include <QString>

// The settings that hold one element per CAN line: a comma-separated list,
// element n for line n; the lines beyond the list read its last element.
// The database's per-line setters store one element: the lines between the
// stored list and the line written get the element they read before (the
// last one), and a value with a comma, which would split into several
// lines, is refused. The settings catalogue takes its per-line rows from
// this list.
namespace PerLineSettings {

enum class Table { General, J1939 };

struct Item
{
    Table table;
    const char* key;
    // A new line gets an element of its own (addNode), and opening a project
    // cuts the list to its highest line.
    bool extendedForNewLine;
    // The settings pages edit the whole list, not the element of the shown
    // line (a row of the settings for all lines).
    bool editedAsWhole = false;
};

// Every per-line setting; the General items a new line gets come first, in
// the order addNode extends them.
const Item* begin();
const Item* end();

bool isPerLine(Table table, const QString& item);

} // namespace PerLineSettings

// Whether a GeneralSettings item holds one element per CAN line that the
// settings pages edit line by line.
bool isPerLineGeneralSetting(const QString& item);
