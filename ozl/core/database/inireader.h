#ifndef INIREADER_H
#define INIREADER_H

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Reads text in the INI form of QSettings::IniFormat the way QSettings
// reads it: the same sections, keys (levels joined by "/") and values
// (texts, string lists, byte arrays), comments and continued lines, in one
// pass over the text. Keys and values are kept as places in the text and
// decoded when asked for, so a large file costs little more than itself.
class IniReader
{
public:
    struct Entry
    {
        qsizetype keyStart = 0;
        qsizetype keyLength = 0;
        qsizetype valueStart = 0;
        qsizetype valueLength = 0;
    };
    struct Section
    {
        QString name;  // empty for the keys before the first section ("[General]")
        QList<Entry> entries;
    };

    // Parses `data` (kept, implicitly shared). False when a line is neither
    // a section, a key with a value nor a comment; the rest is read all the
    // same, and errorOffset() tells where the first such line starts.
    bool parse(const QByteArray& data);
    qsizetype errorOffset() const { return mErrorOffset; }
    // The line number (from 1) of a place in the text.
    int lineAt(qsizetype offset) const;

    // In order of first appearance; sections of one name are merged.
    const QList<Section>& sections() const { return mSections; }
    const Section* section(const QString& name) const;

    QString key(const Entry& entry) const;
    // The key as it stands in the text (levels separated by "\\").
    QByteArrayView rawKey(const Entry& entry) const
    {
        return QByteArrayView(mData.constData() + entry.keyStart, entry.keyLength);
    }
    // As QSettings::value() gives it: QString, QStringList, QByteArray, or
    // an invalid QVariant ("@Invalid()" and the variant forms).
    QVariant value(const Entry& entry) const;
    // The value as one text: a list joined by ",", bytes read as UTF-8.
    QString valueText(const Entry& entry) const;
    static QString textOf(const QVariant& value);

    static QString unescapeKey(const char* data, qsizetype size);

    // Whether the value is taken as it stands (no quotes, escapes, list or
    // blanks to remove): valueText() of it is its text.
    bool isPlain(const Entry& entry) const;
    // The value's text as ASCII bytes of the data, where value() gives it as
    // a text with those characters: a plain value, or one quoted as a whole
    // without escapes; false for anything else.
    bool asciiText(const Entry& entry, QByteArrayView* text) const;
    QByteArrayView data() const { return QByteArrayView(mData); }

private:

    QByteArray mData;
    QList<Section> mSections;
    QHash<QString, int> mSectionIndex;
    qsizetype mErrorOffset = -1;
};

#endif // INIREADER_H
