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

    bool load(const QString &fileName);
    bool parse(const QByteArray &data);
    void clear();

    QString errorString() const { return mError; }
    QStringList warnings() const { return mWarnings; }

    // Section names in lower case, in the order of their first appearance.
    QStringList sectionNames() const { return mOrder; }
    bool hasSection(const QString &section) const;
    // Line of the section header (1-based), 0 when the section is missing.
    int sectionLine(const QString &section) const;
    // Key names in lower case, in file order.
    QStringList keys(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key,
                  const QString &defaultValue = QString()) const;

private:
    struct Section
    {
        int line = 0;
        QStringList keys;
        QHash<QString, QString> values;
    };

    bool fail(int line, const QString &message);
    // The section of that name (lowered inside), nullptr when missing.
    const Section *findSection(const QString &section) const;
    static QString decode(const QByteArray &data);

    QHash<QString, Section> mSections;
    // The last section found, as callers read one section's keys in a row.
    // A copy starts without it: the pointer is into this object's table.
    struct LastSection
    {
        QString name;
        const Section *section = nullptr;
        LastSection() = default;
        LastSection(const LastSection &) {}
        LastSection &operator=(const LastSection &)
        {
            name.clear();
            section = nullptr;
            return *this;
        }
    };
    mutable LastSection mLast;
    QStringList mOrder;
    QString mError;
    QStringList mWarnings;
};
