#ifndef TEXTFORMLAYOUT_H
#define TEXTFORMLAYOUT_H

#include <QString>
#include <QStringList>

// What the text form's reader and writer both know of the project's tables:
// the settings tables, the per-line tables and their key columns, the
// columns that hold Strings ids.
namespace TextFormLayout {

// The MiscSettings item of the file's own hash.
extern const QString kFileHash;

// The tables written as settings sections (one key per item).
const QStringList& settingsTables();

// A per-line table: base name and line number.
bool splitLineTable(const QString& table, QString* base, uint* line);

// The key columns of a numbered table by its base name (PGNs, SPNs, CANIDs,
// DataElements); none for any other.
QStringList numberedKeyColumns(const QString& base);

// Columns that hold an id of the Strings table, by table (base) name.
bool isStringIdColumn(const QString& table, const QString& column);

// An SQL identifier in double quotes.
QString quoted(const QString& identifier);

// The number in front of a "_<direction>" suffix of a row group.
QString rowNumber(const QString& group);

} // namespace TextFormLayout

#endif // TEXTFORMLAYOUT_H
