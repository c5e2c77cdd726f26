#pragma once

#include "oberan_global.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Reader of the CiA 306 key/value text form. Section and key names are
// case-insensitive; a value is the whole rest of its line after the first
// '=' (commas, semicolons and "$NODEID" expressions stay in it); lines that
// start with ';' are comments. Anything else, binary data or a file
// without sections is an error.
class OBERAN_EXPORT EdsIniFile
{
public:
    static constexpr qint64 maxFileSize = 64 * 1024 * 1024;

    // The keys of one section in file order, names in lower case.
    class OBERAN_EXPORT Section
    {
    public:
        // Line of the section header (1-based).
        int line() const { return mLine; }
        qsizetype size() const { return mEntries.size(); }
        const QString &keyAt(qsizetype i) const { return mEntries.at(i).key; }
        const QString &valueAt(qsizetype i) const { return mEntries.at(i).value; }
        // The value of a key given in lower case; nullptr when missing.
        const QString *find(QLatin1String key) const;
        const QString *find(QStringView key) const;
        bool contains(QLatin1String key) const { return find(key) != nullptr; }
        QString value(QLatin1String key) const
        {
            const QString *found = find(key);
            return found ? *found : QString();
        }

    private:
        friend class EdsIniFile;
        struct Entry
        {
            QString key;
            QString value;
        };
        template <typename Key>
        qsizetype indexOf(Key key) const;
        // A key not yet in the section; the index table once it is large.
        void append(QString key, QString value);

        int mLine = 0;
        QList<Entry> mEntries;
        QHash<QString, qsizetype> mIndex;
    };

    bool load(const QString &fileName);
    bool parse(const QByteArray &data);
    void clear();

    QString errorString() const { return mError; }
    QStringList warnings() const { return mWarnings; }

    // Section names in lower case, in the order of their first appearance.
    QStringList sectionNames() const { return mOrder; }
    // The sections in that order.
    qsizetype sectionCount() const { return mSections.size(); }
    const Section &sectionAt(qsizetype i) const { return mSections.at(i); }
    // The section of that name (any case), nullptr when missing.
    const Section *section(const QString &name) const;
    bool hasSection(const QString &section) const;
    // Line of the section header (1-based), 0 when the section is missing.
    int sectionLine(const QString &section) const;
    // Key names in lower case, in file order.
    QStringList keys(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key,
                  const QString &defaultValue = QString()) const;

private:
    bool fail(int line, const QString &message);
    static QString decode(const QByteArray &data);

    QList<Section> mSections;
    QHash<QString, qsizetype> mSectionIndex;
    // The last section found, as callers read one section's keys in a row.
    mutable QString mLastName;
    mutable qsizetype mLastAt = -1;
    QStringList mOrder;
    QString mError;
    QStringList mWarnings;
};
