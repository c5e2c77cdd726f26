// The five settings tables: item/value pairs, per-line values and the
// description items of each line.

#include "objectdatabase.h"
#include "perlineindex.h"
#include "perlinesettings.h"
#include "projectsnapshot.h"
#include "settingkeys.h"

#include <QSet>

#include <algorithm>

namespace {

// Table names cannot be bound as SQL parameters, so the helpers below paste these constants into
// the statement text, while items and values are bound. The snapshot keys its settings by the same
// names.
const QString kGeneral = QStringLiteral("GeneralSettings");
const QString kDescription = QStringLiteral("DescriptionSettings");
const QString kEnergyBus = QStringLiteral("EnergyBusSettings");
const QString kJ1939 = QStringLiteral("J1939Settings");
const QString kMisc = QStringLiteral("MiscSettings");
// Lines from here on are the program's own (the copy buffer), no CAN lines.
constexpr quint8 kFirstReservedSettingsLine = 240;

struct DefaultItem
{
    const char* item;
    const char* value;
};

const DefaultItem defaultDescriptionItems[] = {
    {"BaudRate_10", "0"},  {"BaudRate_20", "0"},   {"BaudRate_50", "0"},    {"BaudRate_125", "1"},
    {"BaudRate_250", "1"}, {"BaudRate_500", "0"},  {"BaudRate_800", "0"},   {"BaudRate_1000", "0"},
    {"Dummy0001", "0"},    {"Dummy0002", "0"},     {"Dummy0003", "0"},      {"Dummy0004", "0"},
    {"Dummy0005", "0"},    {"Dummy0006", "0"},     {"Dummy0007", "0"},      {"LSS_Supported", "0"},
    {"SelfStarting", "0"}, {"VendorName", ""},     {"ProductName", ""},     {"CreatedBy", ""},
    {"ModifiedBy", ""},    {"FileVersion", "1"},   {"FileRevision", "1"},   {"OrderCode", "0815-BUY-ME"},
    {"Granularity", "0"},  {"Comment", ""},        {"AdditionalSections", ""},
};

// Free texts that are never split into per-line elements.
const char* const knownFreeTextItems[] = {"user_defines", "hw_defines"};

bool listed(const char* const* begin, const char* const* end, const QString& item)
{
    for (auto it = begin; it != end; ++it) {
        if (item == QLatin1String(*it))
            return true;
    }
    return false;
}

// Whether a value of an item that is not known either way has the form that
// the per-line setters give: one line of text, at most one element per line,
// no element with blanks around it except the one-blank filler.
bool looksPerLine(const QString& value, int lineCount)
{
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        return false;
    // An empty value splits into one empty element and so passes. With three lines "1, ,3" passes,
    // because the single blank is the filler; "Hello, world" fails at the blank before the second
    // word, and "a,b,c,d" has one element too many.
    const QStringList elements = value.split(QLatin1Char(','));
    if (elements.size() > lineCount)
        return false;
    for (const QString& element : elements) {
        if (element == QLatin1String(" "))
            continue;
        if (element != element.trimmed())
            return false;
    }
    return true;
}

// Qt binds a null QString as SQL NULL, and "item = NULL" matches no row. The setting look-ups and
// writers pass their texts through here before binding, so that an unset string is stored and
// found as an empty text.
QString nonNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

QStringList ObjectDataBase::perLineSettingItems()
{
    QStringList items;
    for (auto it = PerLineSettings::begin(); it != PerLineSettings::end(); ++it) {
        if (it->table == PerLineSettings::Table::General && it->extendedForNewLine)
            items.append(QLatin1String(it->key));
    }
    return items;
}

// ---- shared helpers --------------------------------------------------------

QString ObjectDataBase::readSetting(const QString& table, const QString& item)
{
    // The snapshot answers first; once readSnapshot returns true its answer stands, even when the
    // item is absent, and no SQL runs. A missing item and a failed query both come back as a null
    // string, so a caller that must tell a missing item from an empty value asks settingExists.
    QString value;
    if (readSnapshot(ProjectSnapshot::Settings, 0,
                     [&](const ProjectSnapshot& s) { value = s.settings.value(table).value(nonNull(item)); }))
        return value;
    QSqlQuery query = newQuery();
    if (!queryExec(query, QStringLiteral("select value from %1 where item = ?").arg(table), {nonNull(item)}))
        return QString();
    if (!query.next())
        return QString();
    return query.value(0).toString();
}

bool ObjectDataBase::snapshotSettingItems(const QString& table, QHash<QString, QString>& items) const
{
    return readSnapshot(ProjectSnapshot::Settings, 0, [&](const ProjectSnapshot& s) { items = s.settings.value(table); });
}

// Asks the table itself and not the snapshot. The statement has no ORDER BY, so callers cannot
// rely on an order of the items.
QStringList ObjectDataBase::readSettingItems(const QString& table)
{
    QStringList items;
    QSqlQuery query = newQuery();
    if (!queryExec(query, QStringLiteral("select item from %1").arg(table)))
        return items;
    while (query.next())
        items.append(query.value(0).toString());
    return items;
}

bool ObjectDataBase::settingExists(const QString& table, const QString& item)
{
    bool found = false;
    if (readSnapshot(ProjectSnapshot::Settings, 0,
                     [&](const ProjectSnapshot& s) { found = s.settings.value(table).contains(nonNull(item)); }))
        return found;
    QSqlQuery query = newQuery();
    if (!queryExec(query, QStringLiteral("select item from %1 where item = ?").arg(table), {nonNull(item)}))
        return false;
    return query.next();
}

// Reads the stored value first and then stops, updates or inserts. An unchanged value returns true
// without a write and without a notice, so setting the same value again does not stir the
// listeners. The line is passed on to the notice only; the row is found by the item alone.
bool ObjectDataBase::writeSetting(const QString& table, const QString& item, const QString& value,
                                  ChangeType notice, quint8 line)
{
    // Prepared once per connection: a new line writes a hundred settings.
    bool exists = false;
    bool same = false;
    execPrepared(QStringLiteral("select value from %1 where item = ?").arg(table), {nonNull(item)},
                 [&](QSqlQuery& query) {
                     exists = query.next();
                     same = exists && query.value(0).toString() == value;
                 });
    if (same)
        return true;

    bool ok;
    {
        const SnapshotUpkeep upkeep;
        if (exists)
            ok = execPrepared(QStringLiteral("update %1 set value = ? where item = ?").arg(table),
                              {nonNull(value), nonNull(item)});
        else
            ok = execPrepared(QStringLiteral("insert into %1 values(?,?)").arg(table), {nonNull(item), nonNull(value)});
    }
    // The snapshot is told before the notice goes out, so that a receiver which reads the item
    // during the notice can be served the new value. ok goes along to tell a stored value from a
    // refused one.
    keepSnapshotSettings(table, {{nonNull(item), nonNull(value)}}, {}, ok);
    notify(notice, line);
    return ok;
}

QString ObjectDataBase::settingForLine(const QString& value, quint8 line) const
{
    if (value.isEmpty())
        return QString();
    const QStringList elements = value.split(QLatin1Char(','));
    return elements.at(perLineIndex(int(elements.size()), line));
}

QString ObjectDataBase::withSettingForLine(const QString& value, const QString& element, quint8 line)
{
    // A line past the list that reads the last element (a new line): the
    // list grows by that element up to the line.
    const qsizetype count = value.count(QLatin1Char(',')) + 1;
    if (line >= count) {
        const QStringView last = QStringView(value).sliced(value.lastIndexOf(QLatin1Char(',')) + 1);
        if (last == element) {
            QString grown = value;
            grown.reserve(value.size() + (line + 1 - count) * (last.size() + 1));
            for (qsizetype i = count; i <= line; ++i)
                grown.append(QLatin1Char(',')).append(last);
            return grown;
        }
    }
    QStringList elements = value.split(QLatin1Char(','));
    // The lines beyond the list read its last element: the filler keeps it so.
    const QString filler = elements.last();
    const bool lastWritten = line + 1 >= elements.size();
    while (line >= elements.size())
        elements.append(filler);
    elements[line] = element;
    // The element written becomes the last one: the lines after it keep
    // reading the element they read before.
    if (lastWritten && element != filler) {
        // Asked only when the last element really changes. An extra element is needed just for a
        // higher CAN line, as the reserved ones from 240 on do not count.
        const QList<quint8> lines = getNodes();
        const bool lineAfter = std::any_of(lines.cbegin(), lines.cend(), [line](quint8 other) {
            return other > line && other < kFirstReservedSettingsLine;
        });
        if (lineAfter)
            elements.append(filler);
    }
    return elements.join(QLatin1Char(','));
}

// ---- GeneralSettings -------------------------------------------------------

QString ObjectDataBase::getGeneralSetting(QString item)
{
    return readSetting(kGeneral, item);
}

QString ObjectDataBase::getGeneralSettingForLine(QString item, quint8 line)
{
    return settingForLine(getGeneralSetting(item), line);
}

QStringList ObjectDataBase::getGeneralSettingItems()
{
    return readSettingItems(kGeneral);
}

bool ObjectDataBase::existsGeneralSetting(QString item)
{
    return settingExists(kGeneral, item);
}

bool ObjectDataBase::setGeneralSetting(QString item, QString value)
{
    return writeSetting(kGeneral, item, value, GeneralSettingsChanged, 0);
}

bool ObjectDataBase::setGeneralSettingForLine(QString item, QString value, quint8 line)
{
    if (value.contains(QLatin1Char(',')))
        return false;
    return setGeneralSetting(item, withSettingForLine(getGeneralSetting(item), value, line));
}

LineType ObjectDataBase::getLineType(quint8 line)
{
    // The type of a line is a row of its own, with the line number put into the key, and no
    // element of a list. That is why removeLinePerLineValues deletes this row instead of editing
    // it.
    return lineTypeOf(getGeneralSetting(QString::fromLatin1(SettingKeys::lineType).arg(line)));
}

bool ObjectDataBase::setLineType(quint8 line, LineType type)
{
    return setGeneralSetting(QString::fromLatin1(SettingKeys::lineType).arg(line), lineTypeText(type));
}

// ---- J1939Settings ---------------------------------------------------------

QString ObjectDataBase::getJ1939Setting(QString item)
{
    return readSetting(kJ1939, item);
}

QString ObjectDataBase::getJ1939SettingForLine(QString item, quint8 line)
{
    return settingForLine(getJ1939Setting(item), line);
}

QStringList ObjectDataBase::getJ1939SettingItems()
{
    return readSettingItems(kJ1939);
}

bool ObjectDataBase::setJ1939Setting(QString item, QString value)
{
    if (isBlocked())
        return false;
    return writeSetting(kJ1939, item, value, J1939SettingsChanged, 0);
}

bool ObjectDataBase::setJ1939SettingForLine(QString item, QString value, quint8 line)
{
    if (isBlocked() || value.contains(QLatin1Char(',')))
        return false;
    return setJ1939Setting(item, withSettingForLine(getJ1939Setting(item), value, line));
}

// ---- DescriptionSettings ---------------------------------------------------

void ObjectDataBase::setDescriptionLine(quint8 line)
{
    // This choice stays in force for the description getters and setters that follow, until it is
    // set again, so code that works on a line sets it first.
    mDescriptionLine = line;
}

quint8 ObjectDataBase::descriptionLine() const
{
    return mDescriptionLine;
}

QString ObjectDataBase::descriptionItem(const QString& item) const
{
    if (mDescriptionLine == 0)
        return item;
    return item + QStringLiteral("_%1").arg(mDescriptionLine);
}

QString ObjectDataBase::getDescriptionSetting(QString item)
{
    return readSetting(kDescription, descriptionItem(item));
}

QStringList ObjectDataBase::getDescriptionSettingItems()
{
    return readSettingItems(kDescription);
}

bool ObjectDataBase::existsDescriptionSetting(QString item)
{
    if (mDescriptionLine != 0 && !item.endsWith(QStringLiteral("_%1").arg(mDescriptionLine)))
        item = descriptionItem(item);
    return settingExists(kDescription, item);
}

bool ObjectDataBase::setDescriptionSetting(QString item, QString value)
{
    return writeSetting(kDescription, descriptionItem(item), value, DescriptionSettingsChanged, mDescriptionLine);
}

void ObjectDataBase::addDefaultDescriptionSettings(quint8 line)
{
    // The line stays chosen after the call; descriptionItem below depends on it, and later
    // description calls see it too.
    setDescriptionLine(line);
    // The items there read once, the missing ones written in one insert.
    QSet<QString> existing;
    if (!readSnapshot(ProjectSnapshot::Settings, 0, [&](const ProjectSnapshot& s) {
            const QHash<QString, QString> items = s.settings.value(kDescription);
            for (auto it = items.cbegin(); it != items.cend(); ++it)
                existing.insert(it.key());
        })) {
        const QStringList present = getDescriptionSettingItems();
        existing = QSet<QString>(present.cbegin(), present.cend());
    }
    QString statement = QStringLiteral("insert into DescriptionSettings values");
    QVariantList values;
    QList<QPair<QString, QString>> added;
    for (const DefaultItem& entry : defaultDescriptionItems) {
        const QString stored = descriptionItem(QLatin1String(entry.item));
        if (existing.contains(stored))
            continue;
        existing.insert(stored);
        // The still empty value list marks the first row: with two missing items the text ends in
        // "values(?,?),(?,?)" and four values are bound.
        statement += values.isEmpty() ? QStringLiteral("(?,?)") : QStringLiteral(",(?,?)");
        values << nonNull(stored) << nonNull(QLatin1String(entry.value));
        added.append({stored, QLatin1String(entry.value)});
    }
    if (values.isEmpty())
        return;
    bool written = false;
    {
        // Prepared once per connection: each new line inserts the same items.
        const SnapshotUpkeep upkeep;
        written = execPrepared(statement, values);
    }
    keepSnapshotSettings(kDescription, added, {}, written);
}

bool ObjectDataBase::addDescriptionSettingIfMissing(QString item, QString value)
{
    const QString stored = descriptionItem(item);
    if (existsDescriptionSetting(stored))
        return true;
    QSqlQuery query = newQuery();
    return queryExec(query, QStringLiteral("insert into DescriptionSettings values(?,?)"),
                     {nonNull(stored), nonNull(value)});
}

// ---- EnergyBusSettings -----------------------------------------------------

QString ObjectDataBase::getEnergyBusSetting(QString item)
{
    return readSetting(kEnergyBus, item);
}

QStringList ObjectDataBase::getEnergyBusSettingItems()
{
    return readSettingItems(kEnergyBus);
}

bool ObjectDataBase::existsEnergyBusSetting(QString item)
{
    return settingExists(kEnergyBus, item);
}

bool ObjectDataBase::setEnergyBusSetting(QString item, QString value)
{
    return writeSetting(kEnergyBus, item, value, EnergyBusSettingsChanged, 0);
}

bool ObjectDataBase::removeEnergyBusSetting(QString item)
{
    QSqlQuery query = newQuery();
    // Deleting an item that is not there is no SQL error, so the result tells whether the
    // statement ran and not whether a row went.
    return queryExec(query, QStringLiteral("delete from EnergyBusSettings where item = ?"), {nonNull(item)});
}

// ---- MiscSettings ----------------------------------------------------------

QString ObjectDataBase::getMiscSetting(QString item)
{
    return readSetting(kMisc, item);
}

bool ObjectDataBase::existsMiscSetting(QString item)
{
    return settingExists(kMisc, item);
}

bool ObjectDataBase::setMiscSetting(QString item, QString value)
{
    if (isBlocked())
        return false;
    return writeSetting(kMisc, item, value, MiscSettingsChanged, 0);
}

// ---- removing a line -------------------------------------------------------

void ObjectDataBase::removeLineDescriptionSettings(quint8 line)
{
    // Line 0 stores plain names; some of its default items end like the
    // items of other lines ("BaudRate_125"), so those names are never
    // taken for items of line 125.
    QSet<QString> lineZeroDefaults;
    for (const DefaultItem& entry : defaultDescriptionItems)
        lineZeroDefaults.insert(QLatin1String(entry.item));

    const QString suffix = QStringLiteral("_%1").arg(line);
    QStringList items;
    QHash<QString, QString> held;
    if (snapshotSettingItems(kDescription, held))
        items = held.keys();
    else
        items = getDescriptionSettingItems();
    QString statement = QStringLiteral("DELETE FROM DescriptionSettings WHERE item IN (");
    QVariantList values;
    QStringList removed;
    for (const QString& item : items) {
        if (!item.endsWith(suffix) || lineZeroDefaults.contains(item))
            continue;
        statement += values.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
        values << item;
        removed << item;
    }
    if (values.isEmpty())
        return;
    bool written = false;
    {
        const SnapshotUpkeep upkeep;
        written = execPrepared(statement + QLatin1Char(')'), values);
    }
    keepSnapshotSettings(kDescription, {}, removed, written);
}

void ObjectDataBase::removeLinePerLineValues(const QString& table, quint8 line)
{
    const PerLineSettings::Table perLineTable =
        table == kGeneral ? PerLineSettings::Table::General : PerLineSettings::Table::J1939;

    // Starts from the removed line, so the count is right whether or not getNodes still lists it.
    // looksPerLine uses it as the upper limit for the elements of an item that is not known.
    int lineCount = line + 1;
    // Every line reads the element of its own id: the lines kept keep
    // theirs, and only the elements past the highest of them go (the
    // program's own lines, the copy buffer, are no CAN lines).
    int highestKept = -1;
    for (quint8 node : getNodes()) {
        lineCount = qMax(lineCount, node + 1);
        if (node != line && node < kFirstReservedSettingsLine)
            highestKept = qMax(highestKept, int(node));
    }

    const QString lineType = QString::fromLatin1(SettingKeys::lineType).arg(line);
    // Each row is looked at on its own: the snapshot's rows serve in any order.
    QList<QPair<QString, QString>> rows;
    QHash<QString, QString> held;
    if (snapshotSettingItems(table, held)) {
        rows.reserve(held.size());
        for (auto it = held.cbegin(); it != held.cend(); ++it)
            rows.append({it.key(), it.value()});
    } else {
        QSqlQuery select = newQuery();
        if (!queryExec(select, QStringLiteral("SELECT item, value FROM %1").arg(table)))
            return;
        while (select.next())
            rows.append({select.value(0).toString(), select.value(1).toString()});
    }
    QSqlQuery query = newQuery();

    // The snapshot takes the values written instead of reading the table again.
    QList<QPair<QString, QString>> changed;
    QStringList removed;
    bool written = true;
    const SnapshotUpkeep upkeep;
    for (const auto& row : qAsConst(rows)) {
        const QString& item = row.first;
        if (item == lineType) {
            // The query stands before "&& written", so it runs even after an earlier failure; one
            // failed row makes the result false for good but does not stop the others.
            written = queryExec(query, QStringLiteral("DELETE FROM %1 WHERE item = ?").arg(table), {item}) && written;
            removed << item;
            continue;
        }
        if (listed(std::begin(knownFreeTextItems), std::end(knownFreeTextItems), item))
            continue;
        // Known per-line items pass by name. Others pass by the form of their value alone, so a
        // new free-text item belongs in knownFreeTextItems, as a text like "a,b" could otherwise
        // be taken for a list.
        const bool perLine =
            PerLineSettings::isPerLine(perLineTable, item) || looksPerLine(row.second, lineCount);
        if (!perLine)
            continue;
        // A list that ends before the line holds no element of its own for it, so there is nothing
        // to take out.
        const qsizetype count = row.second.count(QLatin1Char(',')) + 1;
        // One element serves every line (lines past a list read its last
        // element): removing it would empty the setting of the lines kept.
        if (count <= line || count == 1 || highestKept < 0)
            continue;
        if (line >= highestKept) {
            // The elements past the highest line kept go.
            qsizetype end = -1;
            // Stops at the comma behind the element of the highest kept line: in "1,2,3,4" with
            // highestKept 1 the commas at 1 and 3 are found and left(3) gives "1,2". That comma
            // exists, because the list reaches past line and line lies above highestKept.
            for (int kept = 0; kept <= highestKept; ++kept)
                end = row.second.indexOf(QLatin1Char(','), end + 1);
            const QString value = row.second.left(end);
            written = execPrepared(QStringLiteral("update %1 SET value = ? WHERE item = ?").arg(table), {value, item})
                      && written;
            changed.append({item, value});
            continue;
        }
        // The element stays in place for the lines after it and takes the
        // last line's value: a line added there later starts like one added
        // behind the others, not with the deleted line's.
        QStringList elements = row.second.split(QLatin1Char(','));
        const QString lastLine = elements.at(perLineIndex(int(elements.size()), quint8(highestKept)));
        if (elements.at(line) == lastLine)
            continue;
        elements[line] = lastLine;
        const QString value = elements.join(QLatin1Char(','));
        written = execPrepared(QStringLiteral("update %1 SET value = ? WHERE item = ?").arg(table), {value, item})
                  && written;
        changed.append({item, value});
    }
    keepSnapshotSettings(table, changed, removed, written);
}

void ObjectDataBase::removeLineGeneralSettings(quint8 line)
{
    removeLinePerLineValues(kGeneral, line);
}

void ObjectDataBase::removeLineJ1939Settings(quint8 line)
{
    removeLinePerLineValues(kJ1939, line);
}
