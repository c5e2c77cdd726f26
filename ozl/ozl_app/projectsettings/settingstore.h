#pragma once

#include "objectdatabase.h"

#include <QPointer>
#include <QString>

// How the settings pages read and write GeneralSettings: the database
// decides which items hold one element per CAN line, and those are read and
// written in the element of the page's line; every other item as a whole.
// Values are handed to the database as they stand (bound, never SQL text).
class SettingStore
{
public:
    SettingStore(ObjectDataBase* database, quint8 line) : mDatabase(database), mLine(line) {}

    bool isValid() const { return !mDatabase.isNull(); }
    quint8 line() const { return mLine; }

    QString read(const QString& item) const;
    bool exists(const QString& item) const;
    // Writes nothing when the value is unchanged. A per-line value with a
    // comma is the list of every line's element and replaces the item.
    bool write(const QString& item, const QString& value) const;

    // Readings of a stored text.
    // The decimal number (blanks around it allowed); 0 when none.
    static int decimal(const QString& text);
    // A number in C notation ("0x" hexadecimal, leading 0 octal); 0 when none.
    static quint64 number(const QString& text);
    // Checked: the decimal number is 1.
    static bool flag(const QString& text) { return decimal(text) == 1; }
    static QString flagText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

private:
    QPointer<ObjectDataBase> mDatabase;
    quint8 mLine = 0;
};
