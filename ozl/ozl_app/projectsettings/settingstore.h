#pragma once

#include "objectdatabase.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <functional>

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

    // What a page's save writes, by item (and line for a per-line item).
    using Values = QHash<QString, QString>;
    // Runs `save` with its writes recorded instead of made: what the page
    // would write as it shows the project.
    static Values record(const std::function<void()>& save);
    // Runs `save` leaving out every write of the value recorded in `shown`:
    // a row the user has not changed keeps its stored text.
    static void writeChanged(const Values& shown, const std::function<void()>& save);

    // The item as its settings catalogue row reads it (SettingsCatalogue::
    // isOn, numberOf), as the checks and generators read it.
    bool isOn(const QString& item) const;
    qint64 number(const QString& item, bool* ok = nullptr) const;
    // The text of a check box.
    static QString flagText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

private:
    QString key(const QString& item) const;

    QPointer<ObjectDataBase> mDatabase;
    quint8 mLine = 0;
};
