#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// The character encodings of DBC files. The tools of the ecosystem write and
// read Windows-1252; UTF-8 is taken where a text needs characters that
// Windows-1252 does not have.
namespace DbcText {

// The text of a DBC file: UTF-8 when the bytes are valid UTF-8 (a byte
// order mark dropped), otherwise Windows-1252.
QString decode(const QByteArray& bytes);

// Whether every character of the text has a Windows-1252 code.
bool fitsWindows1252(QStringView text);

// The bytes of a DBC file: Windows-1252 when every character fits, else
// UTF-8 (without byte order mark).
QByteArray encode(const QString& text);

// Whether a signal of the project is a filler that the DBC importers made
// for the bits between signals ("padding", "Dummy"): a gap in the file,
// never a signal of its own.
bool isFillerName(const QString& name);

} // namespace DbcText
