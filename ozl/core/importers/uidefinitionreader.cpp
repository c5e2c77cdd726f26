/*
 * Reads an INI file into a list of items and a general info block, both replaced by each call of
 * read. A section describes one item, except the general section and those whose name ends in
 * _values, which carry the choices of a list item. Sections of an unknown type are left out
 * without an error; read fails only when the file is not readable or no item remains, and mError
 * then tells why.
 */
#include "uidefinitionreader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString kGeneralInfo = QStringLiteral("generalinfo");
const QString kValuesSuffix = QStringLiteral("_values");

// Anything but an empty text, 0 or false switches the flag on, so "no" counts as set too.
bool multiFlag(const QString& text)
{
    const QString lower = text.toLower();
    return !(lower.isEmpty() || lower == QLatin1String("0") || lower == QLatin1String("false"));
}

QString uiDefinitionTr(const char* text)
{
    return QCoreApplication::translate("UIDefinitionReader", text);
}

} // namespace

bool UIDefinitionReader::read(const QString& path)
{
    // Cleared before the file check, so a failed call leaves no items of an earlier file behind.
    mItems.clear();
    mInfo = UIDefinitionGeneralInfo();
    mError.clear();

    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable()) {
        mError = uiDefinitionTr("UI definition file '%1' does not exist or is not readable").arg(path);
        return false;
    }

    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(kGeneralInfo);
    mInfo.name = ini.value(QStringLiteral("name")).toString();
    mInfo.description = ini.value(QStringLiteral("description")).toString();
    // Both spellings are accepted; the one with the capital letter is asked first.
    mInfo.fileVersion =
        ini.value(QStringLiteral("Fileversion"), ini.value(QStringLiteral("fileversion"))).toString();
    ini.endGroup();

    // childGroups() comes sorted by name.
    for (const QString& group : ini.childGroups()) {
        if (group.endsWith(kValuesSuffix) || group == kGeneralInfo)
            continue;
        UIDefinitionItem item;
        ini.beginGroup(group);
        const QString type = ini.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("checkbox"))
            item.type = UIDefinitionItem::Checkbox;
        else if (type == QLatin1String("list"))
            item.type = UIDefinitionItem::List;
        else if (type == QLatin1String("entry"))
            item.type = UIDefinitionItem::Entry;
        else {
            // The group has to be left before going on, or the next beginGroup would nest inside
            // this one.
            ini.endGroup();
            continue;
        }
        const QString valueType = ini.value(QStringLiteral("valuetype")).toString();
        item.valueType = valueType == QLatin1String("number")    ? UIDefinitionItem::Number
                         : valueType == QLatin1String("special") ? UIDefinitionItem::Special
                                                                 : UIDefinitionItem::Text;
        item.name = group;
        item.visualName = ini.value(QStringLiteral("visualname")).toString();
        item.dbKey = ini.value(QStringLiteral("dbkey")).toString();
        item.define = ini.value(QStringLiteral("define")).toString();
        item.description = ini.value(QStringLiteral("description")).toString();
        item.extendedDescription = ini.value(QStringLiteral("extended_description")).toString();
        item.required = ini.value(QStringLiteral("required")).toString();
        item.defaultValue = ini.value(QStringLiteral("default"));
        item.multi = multiFlag(ini.value(QStringLiteral("multi")).toString());
        ini.endGroup();

        // The choices stand in a section of their own beside the item, so the item's group has to
        // be closed first: a list named baud takes them from baud_values. Without that section the
        // size is 0 and the item is kept with no values.
        if (item.type == UIDefinitionItem::List) {
            const int size = ini.beginReadArray(item.name + kValuesSuffix);
            for (int i = 0; i < size; ++i) {
                ini.setArrayIndex(i);
                item.values.append({ini.value(QStringLiteral("dbvalue")).toString(),
                                    ini.value(QStringLiteral("define")).toString(),
                                    ini.value(QStringLiteral("description")).toString()});
            }
            ini.endArray();
        }
        mItems.append(item);
    }

    if (mItems.isEmpty()) {
        mError = uiDefinitionTr("no valid items found in UI definition file '%1'").arg(path);
        return false;
    }
    return true;
}
