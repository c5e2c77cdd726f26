#ifndef KEYCOLUMNS_H
#define KEYCOLUMNS_H

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "textformlayout.h"

// The table column of each key of a section, found once per distinct key:
// keys repeat from row to row in the same order, so the search starts where
// the last one was found, and the keys of the rows are shared strings.
class KeyColumns
{
public:
    struct Info
    {
        QString column;  // empty: no column of the table
        QString type;    // declared type, lower case
        bool isString = false;
        int place = -1;  // of the column in the table
    };

    KeyColumns(const QString& table, const QList<QPair<QString, QString>>& columns)
        : mTable(table)
        , mColumns(columns)
    {
    }

    const Info& of(const QString& key)
    {
        for (qsizetype n = 0; n < mKeys.size(); ++n) {
            const qsizetype at = (mNext + n) % mKeys.size();
            const QString& known = mKeys.at(at).first;
            if (known.constData() == key.constData() || known == key) {
                mNext = at + 1;
                return mKeys.at(at).second;
            }
        }
        Info info;
        for (qsizetype c = 0; c < mColumns.size(); ++c) {
            const auto& column = mColumns.at(c);
            if (column.first.compare(key, Qt::CaseInsensitive) == 0) {
                info.column = column.first;
                info.type = column.second;
                info.isString = TextFormLayout::isStringIdColumn(mTable, column.first);
                info.place = int(c);
                break;
            }
        }
        mKeys.append({key, info});
        mNext = mKeys.size();
        return mKeys.constLast().second;
    }

    // The places of the table's columns spelled exactly as one of `names`
    // (the first 64).
    quint64 placesOf(const QStringList& names) const
    {
        quint64 places = 0;
        for (qsizetype c = 0; c < std::min<qsizetype>(mColumns.size(), 64); ++c) {
            if (names.contains(mColumns.at(c).first))
                places |= quint64(1) << c;
        }
        return places;
    }

private:
    QString mTable;
    QList<QPair<QString, QString>> mColumns;
    QList<QPair<QString, Info>> mKeys;
    qsizetype mNext = 0;
};

#endif // KEYCOLUMNS_H
