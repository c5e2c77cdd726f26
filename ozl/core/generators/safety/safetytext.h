#pragma once

#include <QHash>
#include <QString>

// Text helpers shared by the safety generators that fill stack templates.
class SafetyText
{
public:
    // "#include <name>\n" for every blank-separated name of an
    // "applicationheader" value. Empty names and names that could not stand
    // between angle brackets on one line are left out.
    static QString includeLines(const QString& value);

    // Replaces every occurrence of each key in one pass, so that a
    // replacement text is never searched for the other keys.
    static QString fillPlaceholders(const QString& text, const QHash<QString, QString>& values);

    // Appends the text of a file; false when it cannot be read.
    static bool readFile(const QString& path, QString& text);
    // Replaces the file by the text as a whole; false when that fails.

    // Current local date and time in Qt's text form.
    static QString dateText();
};
