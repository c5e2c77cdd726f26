#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// The general information of a UI definition file (group "generalinfo").
struct UIDefinitionGeneralInfo
{
    QString name;
    QString description;
    QString fileVersion;
};

// One choice of a list row (array "<row>_values").
struct UIDefinitionListValue
{
    QString dbValue;  // shown in the combo box and stored as the value
    QString define;
    QString description;
};

// One row of the hardware settings table: one section of the file.
struct UIDefinitionItem
{
    enum EntryType : qint32 { Checkbox = 0, List = 1, Entry = 2 };
    enum ValueType : qint32 { Text = 0, Number = 1, Special = 2 };

    EntryType type = Checkbox;
    ValueType valueType = Text;
    QString name;         // the section name; "required" of other rows names it
    QString visualName;
    QString dbKey;        // GeneralSettings item; empty: never stored
    QString define;
    QString description;
    QString extendedDescription;
    QString required;     // name of a check-box row that must be checked
    QVariant value;       // filled by the form
    QVariant defaultValue;
    bool multi = false;   // one value per CAN line
    QList<UIDefinitionListValue> values;
};

// Reads a UI definition file: an INI file with one section per row, the
// sections in name order. Knows nothing of the database or of widgets.
class UIDefinitionReader
{
public:
    UIDefinitionReader() = default;

    // True when at least one row was read; otherwise errorString() says why.
    bool read(const QString& path);
    QList<UIDefinitionItem> items() const { return mItems; }
    UIDefinitionGeneralInfo generalInfo() const { return mInfo; }
    QString errorString() const { return mError; }

private:
    QList<UIDefinitionItem> mItems;
    UIDefinitionGeneralInfo mInfo;
    QString mError;
};
