#pragma once

#include "fennix_global.h"

#include <QList>
#include <QString>
#include <QStringList>

// An INI text file (such as an EDS or DCF device description) edited in
// place. Sections and keys keep their order and spelling, comment and blank
// lines stay where they are, and the line ends and the encoding of the file
// (UTF-8, or Latin-1 for files that are not valid UTF-8) are kept. Section
// and key names are compared without regard to letter case.
//
// Names and values from outside cannot change the structure of the file:
// setValue refuses line breaks and other control characters anywhere, and
// section or key names that the format would read differently ("]" in a
// section name; "=", a leading "[" or ";" in a key name; blanks around a name).
//
// save() writes a complete temporary file beside the original and then
// replaces the original with it, so the file is never left half-written.
class FENNIX_EXPORT IniKeyStore
{
public:
    // False, leaving the store empty, when the file cannot be read or holds
    // binary data.
    bool load(const QString& path);
    bool save();
    QString fileName() const { return mFileName; }
    QString errorString() const { return mError; }
    bool isModified() const { return mModified; }

    // Section names as spelled in the file, in file order.
    QStringList sectionNames() const;
    bool hasSection(const QString& section) const;
    // Key names of the (first) section as spelled, in order.
    QStringList keys(const QString& section) const;
    bool contains(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& defaultValue = QString()) const;

    // Replaces the value or appends the key (and the section, at the end of
    // the file). False, changing nothing, for a refused name or value.
    bool setValue(const QString& section, const QString& key, const QString& value);
    // Removes the key from every section of that name.
    void removeKey(const QString& section, const QString& key);
    // Removes every section of that name with its keys.
    void removeSection(const QString& section);

    static bool isAcceptedSectionName(const QString& name);
    static bool isAcceptedKey(const QString& key);
    static bool isAcceptedValue(const QString& value);

private:
    struct Line
    {
        QString key;  // empty for comment and blank lines
        QString value;
        QString text; // the line as read; empty once the entry was changed
    };
    struct Section
    {
        QString name;   // empty for the lines before the first section
        QString header; // the header line as read
        QList<Line> lines;
    };

    Section* findSection(const QString& name);
    const Section* findSection(const QString& name) const;
    static bool sameName(const QString& a, const QString& b);

    QString mFileName;
    QString mError;
    QList<Section> mSections;
    QString mLineEnd = QStringLiteral("\r\n");
    bool mLatin1 = false;
    bool mModified = false;
};
