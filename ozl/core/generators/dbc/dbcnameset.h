#pragma once

#include <QSet>
#include <QString>

// Names of one DBC scope (the messages of a file, the signals of a
// message): identifiers the format can hold, each used once.
class DbcNameSet
{
public:
    // A DBC identifier made from text: every character other than A-Z,
    // a-z, 0-9 and '_' becomes '_', a leading digit gets a '_' in front.
    // An empty text stays empty.
    static QString identifier(const QString& text);

    // The identifier of `name` (of `fallbackPrefix` followed by `tag` when
    // that is empty); when it is taken, with "_<tag>" and then a counter
    // appended. The result is taken from then on.
    QString take(const QString& name, QLatin1String fallbackPrefix, const QString& tag);
    // Marks a name as taken (the fixed messages of a file).
    void reserve(const QString& name) { mTaken.insert(name); }
    void clear() { mTaken.clear(); }

private:
    QSet<QString> mTaken;
};
