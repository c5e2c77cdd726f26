/*
 * Turns the texts stored in a project database into typed options. A setting is found by table and
 * key in SettingsCatalogue, whose row gives its type, default and per-line rule; the C++ type of
 * the receiving member then selects the convert() overload that reads the text. Reader carries the
 * state of one pass: the tables fetched so far, the rows used and the fault list. read() fills a
 * whole ProjectOptions through a single Reader, while the single-setting functions make a
 * short-lived one. Items that read() keeps as stored text are converted later, on request, by
 * keyed(). The write functions store plain texts for later reads to interpret.
 */
#include "projectoptions.h"

#include "objectdatabase.h"
#include "perlinesettings.h"
#include "projectsnapshot.h"
#include "settingkeys.h"

#include <QSet>

using SettingsCatalogue::LineRule;
using SettingsCatalogue::Row;
using SettingsCatalogue::Scope;
using SettingsCatalogue::Table;
using SettingsCatalogue::Type;

namespace {

// Rows that the accessors read one setting at a time (not read()), those
// read by key through callbackCount(), and the EnergyBus items, which
// energyBusItems holds as stored.
const char* const kReadOnTheirOwn[] = {
    "special_virtual_objects", "ask_gen_srdo", "modificationWithoutApply", "CreateToolVersion", "SaveToolVersion",
    "object_changed_event", "ebc_max_dev_number",
};

// A null text, an empty one and one of spaces are all blank, so none of them keeps a default from
// applying.
bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// The text a row reads: the stored one, its default when that is blank.
QString effective(const Row& row, const QString& stored)
{
    // A text that is not blank is passed on untrimmed; trimming is left to the overload that wants
    // it.
    return blank(stored) ? QString::fromLatin1(row.defaultText) : stored;
}

// ---- the readings of the member types ---------------------------------------
// Each converts a stored text by its row and tells whether the text was
// empty or readable by the row's type; accepts() names the row types a
// member of the type can hold.

bool accepts(Type type, const QString*)
{
    // The pointer is never dereferenced, here or in the other accepts() and typeFor() overloads:
    // its type alone selects the overload, so a null pointer of the right type is a valid
    // argument.
    return type == Type::Text || type == Type::Name;
}

bool convert(const Row& row, const QString& stored, QString* out)
{
    // Surrounding spaces matter only for a Text row: " ab " stays as it is there and becomes "ab"
    // for a Name row. No text can be unreadable as text, hence the constant true.
    const QString text = effective(row, stored);
    *out = row.type == Type::Name ? text.trimmed() : text;
    return true;
}

bool accepts(Type type, const bool*)
{
    return type == Type::Flag || type == Type::ByteFlag || type == Type::Switch || type == Type::True || type == Type::One
           || type == Type::DecimalOn || type == Type::Boolean;
}

bool convert(const Row& row, const QString& stored, bool* out)
{
    // The default is not applied here as it is for texts: isOn() gets the raw stored text together
    // with the row that carries the default.
    bool ok = true;
    *out = SettingsCatalogue::isOn(row, stored, &ok);
    return ok;
}

bool accepts(Type type, const qint64*)
{
    return type == Type::Decimal || type == Type::Signed || type == Type::Byte;
}

bool convert(const Row& row, const QString& stored, qint64* out)
{
    bool ok = true;
    *out = SettingsCatalogue::numberOf(row, stored, &ok);
    return ok;
}

bool accepts(Type type, const int*)
{
    // Narrower than the qint64 overload: a Signed or Byte row does not fit an int member, and
    // rowFor() reports that as a fault.
    return type == Type::Decimal;
}

bool convert(const Row& row, const QString& stored, int* out)
{
    // The type of this variable selects the qint64 overload below, so a Decimal row is read by one
    // rule for both member types.
    qint64 value = 0;
    const bool ok = convert(row, stored, &value);
    *out = int(value);
    return ok;
}

bool accepts(Type type, const quint64*)
{
    return type == Type::Number;
}

bool convert(const Row& row, const QString& stored, quint64* out)
{
    bool ok = true;
    *out = quint64(SettingsCatalogue::numberOf(row, stored, &ok));
    return ok;
}

bool accepts(Type type, const CLiteral*)
{
    return type == Type::Literal || type == Type::Count;
}

bool convert(const Row& row, const QString& stored, CLiteral* out)
{
    // The text is kept beside the number, so a literal that is not a number is still available as
    // it was written.
    out->text = effective(row, stored);
    out->number = row.type == Type::Count ? SettingsCatalogue::count(out->text, &out->isNumber)
                                          : SettingsCatalogue::number(out->text, &out->isNumber);
    // A blank text is fine for both row types. Text that is no number is still valid for a Literal
    // row, as out->text carries it, but is reported as unreadable for a Count row.
    return out->isNumber || blank(out->text) || row.type == Type::Literal;
}

bool accepts(Type type, const std::optional<qint64>*)
{
    return type == Type::Decimal;
}

bool convert(const Row& row, const QString& stored, std::optional<qint64>* out)
{
    const QString text = effective(row, stored);
    // Blank here means that the row's default is blank too. The member then has no value, and this
    // counts as a readable setting.
    if (blank(text)) {
        out->reset();
        return true;
    }
    // Unreadable text also leaves the member without a value, but returns false, which is how a
    // caller tells it from a blank setting.
    bool ok = false;
    const qint64 value = SettingsCatalogue::decimal(text, &ok);
    if (ok)
        *out = value;
    else
        out->reset();
    return ok;
}

// A row for a member whose key has none, so that the member is still read.
Type typeFor(const QString*) { return Type::Text; }
// Each typeFor() must name a type that accepts() of the same member type admits; rowFor() and
// keyed() put it into substitute rows that go to convert() without another check.
Type typeFor(const bool*) { return Type::Flag; }
Type typeFor(const qint64*) { return Type::Decimal; }
Type typeFor(const int*) { return Type::Decimal; }
Type typeFor(const quint64*) { return Type::Number; }
Type typeFor(const CLiteral*) { return Type::Literal; }
Type typeFor(const std::optional<qint64>*) { return Type::Decimal; }

// Reads the members of the options from the stored settings through their
// rows, noting what does not fit the catalogue.
class Reader
{
public:
    // Both pointers may be null. Without a database each stored text comes out as a null string;
    // without a fault list mismatched rows are still replaced, but nothing is reported.
    Reader(ObjectDataBase* db, QStringList* faults)
        : mDb(db), mFaults(faults)
    {
    }

    // Returns the cached items of a table, fetching them on the first call. mGroups is indexed by
    // the enum value, so each Table value must stay below its size of 5. The reference points into
    // this Reader and ends with it; read() copies what it wants to keep.
    const QHash<QString, QString>& group(Table table)
    {
        QHash<QString, QString>& items = mGroups[int(table)];
        // Whether a table was fetched is kept in mRead and not judged by an empty hash: a project
        // may have no items in a table, and that table would otherwise be fetched again for each
        // of its settings.
        if (mRead.contains(int(table)) || !mDb)
            return items;
        mRead.insert(int(table));
        // The whole table from the snapshot, which the single reads below
        // would take each value from anyway (Misc has no group).
        if (table != Table::Misc && mDb->snapshotSettingItems(SettingsCatalogue::tableName(table), items))
            return items;
        // The slower way when the snapshot did not deliver the table: first the names of its
        // items, then one database read per name. For Misc the list stays empty, since text() asks
        // for its items singly.
        QStringList keys;
        switch (table) {
        case Table::General: keys = mDb->getGeneralSettingItems(); break;
        case Table::J1939: keys = mDb->getJ1939SettingItems(); break;
        case Table::Description: keys = mDb->getDescriptionSettingItems(); break;
        case Table::EnergyBus: keys = mDb->getEnergyBusSettingItems(); break;
        case Table::Misc: break;
        }
        for (const QString& key : std::as_const(keys))
            items.insert(key, stored(table, key));
        return items;
    }

    // A project setting.
    template <typename T>
    void read(Table table, const char* key, T& member)
    {
        // The address of the member is passed for its type only. The row that comes back is always
        // one the member can hold, even when the catalogue disagrees.
        const Row row = rowFor(table, key, Scope::Project, &member);
        convert(row, text(table, QLatin1String(key)), &member);
    }

    // A setting with one value per line.
    template <typename T>
    void read(Table table, const char* key, PerLine<T>& member)
    {
        // A per-line member is checked by its element type T. There is no single T to point to, so
        // a typed null pointer selects the overloads.
        const Row row = rowFor(table, key, Scope::Line, static_cast<const T*>(nullptr));
        // The fallback is what a null text converts to, that is, the value of a line for which
        // nothing is stored.
        T fallback{};
        convert(row, QString(), &fallback);
        QList<typename PerLine<T>::Element> elements;
        QString whole;
        if (row.rule == LineRule::OwnItem) {
            // One item per line: the line in place of the key's "%1", or
            // line 0 under the key and line L under "key_L".
            const QString name = QLatin1String(key);
            const bool numbered = name.contains(QLatin1String("%1"));
            // Most lines have no item: they share one element.
            const typename PerLine<T>::Element absent = element<T>(row, QString());
            // 256 elements cover each line id a quint8 can hold, so the index in the list is the
            // line id.
            elements.fill(absent, 256);
            if (table == Table::Misc) {
                // Misc has no group to walk through, so each of the 256 possible names is asked
                // for on its own.
                for (int line = 0; line < 256; ++line) {
                    const QString stored = text(table, itemOfLine(name, numbered, line));
                    // Null means that there is no such item. An item stored with an empty text is
                    // not null and gets an element of its own.
                    if (!stored.isNull())
                        elements[line] = element<T>(row, stored);
                }
            } else {
                // The group's items, each looked at once: few of the 256
                // names a line could have are stored.
                const QHash<QString, QString>& items = group(table);
                // A QHash has no fixed order, which does no harm here: lineOfItem() refuses
                // leading zeros, so two different names never lead to the same line.
                for (auto it = items.cbegin(); it != items.cend(); ++it) {
                    const int line = lineOfItem(name, numbered, it.key());
                    if (line >= 0 && !it.value().isNull())
                        elements[line] = element<T>(row, it.value());
                }
            }
        } else {
            whole = text(table, QLatin1String(key));
            // An empty text leaves the list without elements, and the member answers from the
            // fallback. Splitting it would have given one blank element instead.
            if (!whole.isEmpty()) {
                // Lists repeat their elements: an element like the one
                // before it is that one again.
                const QStringView all(whole);
                // For "1,1,2" the first part starts at 0 and ends at the comma at 1; the second
                // starts at 2, equals the one before it and is copied; the third starts at 4,
                // finds no further comma and ends the loop.
                qsizetype from = 0;
                for (;;) {
                    const qsizetype comma = all.indexOf(QLatin1Char(','), from);
                    const QStringView part = all.sliced(from, (comma < 0 ? all.size() : comma) - from);
                    // Comparing the texts is enough: the same row turns the same text into the
                    // same element, so the conversion can be skipped.
                    if (!elements.isEmpty() && QStringView(elements.constLast().text) == part)
                        elements.append(elements.constLast());
                    else
                        elements.append(element<T>(row, part.toString()));
                    if (comma < 0)
                        break;
                    // After a trailing comma this equals the length of the text. The next round
                    // then finds no comma, takes an empty part and appends a last blank element,
                    // so "1," has two elements.
                    from = comma + 1;
                }
            }
        }
        // For a setting with one item per line whole is still null here, since no single text
        // holds its values.
        member = PerLine<T>(elements, fallback, whole);
    }

    // Rows read neither here nor by the accessors of one setting.
    void noteUnread()
    {
        // Call this after the last read of the pass: a row counts as unread until rowFor() has put
        // it into mUsed.
        if (!mFaults)
            return;
        QSet<QString> own;
        for (const char* key : kReadOnTheirOwn)
            own.insert(QLatin1String(key));
        // Rows are identified by address. This works as long as SettingsCatalogue::find() hands
        // out pointers into the same rows that are walked here.
        for (const Row& row : SettingsCatalogue::rows()) {
            const QLatin1String key(row.key);
            // A key with "*" or "%1" stands for a family of items. keyed() can read such items
            // later, and it leaves no mark in mUsed, so these rows are not reported.
            const bool family = key.contains(QLatin1Char('*')) || key.contains(QLatin1String("%1"));
            if (!family && !own.contains(key) && !mUsed.contains(&row))
                mFaults->append(QStringLiteral("%1/%2 is catalogued but not read")
                                    .arg(SettingsCatalogue::tableName(row.table), key));
        }
    }

    QString text(Table table, const QString& key)
    {
        // Misc items bypass the cache and go to the database each time. For the other tables the
        // first setting asked for loads the whole table.
        if (table == Table::Misc)
            return stored(table, key);
        // A missing key gives a null string, which convert() treats like a blank setting.
        return group(table).value(key);
    }

private:
    // The item of `line` of a setting with one item per line.
    static QString itemOfLine(const QString& name, bool numbered, int line)
    {
        return numbered ? name.arg(line) : line == 0 ? name : name + QLatin1Char('_') + QString::number(line);
    }

    // The line whose item `item` is (as itemOfLine() names it); -1 for an
    // item of no line.
    static int lineOfItem(const QString& name, bool numbered, const QString& item)
    {
        QStringView digits;
        if (numbered) {
            // The parts around "%1" must match exactly, and what lies between them is the line
            // number: for "a_%1_b" and the item "a_12_b" the head is "a_", the tail "_b" and the
            // digits are "12".
            const qsizetype at = name.indexOf(QLatin1String("%1"));
            const QStringView head = QStringView(name).first(at);
            const QStringView tail = QStringView(name).sliced(at + 2);
            // The length test demands at least one character for the number. It also keeps head
            // and tail from matching the same characters, as "x" would for the name "x%1x".
            if (item.size() <= head.size() + tail.size() || !item.startsWith(head) || !item.endsWith(tail))
                return -1;
            digits = QStringView(item).sliced(head.size(), item.size() - head.size() - tail.size());
        } else {
            if (item == name)
                return 0;
            // For the name "abc", "abc_7" passes and leaves "7"; "abc_" is too short and "abcd_7"
            // has no underscore at index 3. The length is tested first, so at() stays within the
            // item.
            if (item.size() <= name.size() + 1 || !item.startsWith(name) || item.at(name.size()) != QLatin1Char('_'))
                return -1;
            digits = QStringView(item).sliced(name.size() + 1);
        }
        // Decimal as QString::number writes it: no sign, no leading zero.
        if (digits.size() > 3 || (digits.size() > 1 && digits.front() == QLatin1Char('0')))
            return -1;
        // At most three digits arrive here, so the sum cannot exceed 999 and the int cannot
        // overflow. Numbers from 256 to 999 are turned away by the final range test, as is "abc_0"
        // for a key without "%1".
        int line = 0;
        for (const QChar c : digits) {
            // Compared with the ASCII digits and not by QChar::isDigit(), which also accepts
            // digits of other scripts; those would break the subtraction of '0' below.
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return -1;
            line = line * 10 + (c.unicode() - '0');
        }
        // Line 0 of a key without "%1" is the key itself.
        return line < 256 && (numbered || line > 0) ? line : -1;
    }

    // Reads one item from the database, past the cache. text() uses it for Misc, group() for a
    // table that the snapshot did not deliver.
    QString stored(Table table, const QString& key)
    {
        if (!mDb)
            return QString();
        switch (table) {
        case Table::General: return mDb->getGeneralSetting(key);
        case Table::J1939: return mDb->getJ1939Setting(key);
        case Table::EnergyBus: return mDb->getEnergyBusSetting(key);
        case Table::Misc: return mDb->getMiscSetting(key);
        case Table::Description: {
            // The description items are listed with their suffixes: read the
            // stored item as it is named.
            const quint8 previous = mDb->descriptionLine();
            // The selected description line is state of the database that other code relies on as
            // well. It is remembered before this call and must be put back before returning,
            // whatever the value read.
            mDb->setDescriptionLine(0);
            const QString value = mDb->getDescriptionSetting(key);
            mDb->setDescriptionLine(previous);
            return value;
        }
        }
        return QString();
    }

    // Builds the entry of one line, keeping its text, whether it was given and whether it could be
    // read, so a caller can tell a default from a stored value.
    template <typename T>
    static typename PerLine<T>::Element element(const Row& row, const QString& text)
    {
        typename PerLine<T>::Element entry;
        entry.text = text;
        // Judged by the stored text alone. A blank one has set == false, although value below may
        // still receive the default of the row.
        entry.set = !blank(text);
        entry.valid = convert(row, text, &entry.value);
        return entry;
    }

    // Returns the row to convert with, by value, because it may be a substitute. A disagreement
    // with the catalogue is noted as a fault and does not stop the read.
    template <typename T>
    Row rowFor(Table table, const char* key, Scope scope, const T* member)
    {
        const Row* row = SettingsCatalogue::find(table, QString::fromLatin1(key));
        if (!row) {
            fault(QStringLiteral("%1/%2 has no row in the settings catalogue")
                      .arg(SettingsCatalogue::tableName(table), QLatin1String(key)));
            // The substitute has an empty default. For a per-line setting its rule is not OwnItem,
            // so read() splits the text at commas and does not look for numbered items.
            return Row{key, table, scope, scope == Scope::Line ? LineRule::LastElement : LineRule::None,
                       typeFor(member), ""};
        }
        // Marked before the checks below, so a row with the wrong scope or type is reported for
        // that alone and not a second time as unread.
        mUsed.insert(row);
        if (row->scope != scope)
            fault(QStringLiteral("%1/%2 is read %3, catalogued %4")
                      .arg(SettingsCatalogue::tableName(table), QLatin1String(key),
                           scope == Scope::Line ? QStringLiteral("per line") : QStringLiteral("for the project"),
                           row->scope == Scope::Line ? QStringLiteral("per line") : QStringLiteral("for the project")));
        // Converting by a type the member cannot hold would read the text by the wrong rule. The
        // copy below changes the type only; default and line rule remain those of the catalogue.
        if (!accepts(row->type, member)) {
            fault(QStringLiteral("%1/%2 is catalogued as %3, which its member cannot hold")
                      .arg(SettingsCatalogue::tableName(table), QLatin1String(key),
                           SettingsCatalogue::typeName(row->type)));
            Row own = *row;
            own.type = typeFor(member);
            return own;
        }
        return *row;
    }

    // Faults describe disagreements between this code and the catalogue. A stored value that
    // cannot be read is not entered here; for per-line settings its element has valid == false.
    void fault(const QString& text)
    {
        if (mFaults)
            mFaults->append(text);
    }

    // Neither this pointer nor the fault list is owned; both must outlive the Reader.
    ObjectDataBase* mDb;
    QStringList* mFaults;
    QHash<QString, QString> mGroups[5];
    QSet<int> mRead;
    // Addresses of the catalogue rows used so far. Substitute rows are never entered, as they are
    // temporary copies.
    QSet<const Row*> mUsed;
};

// One setting read on its own, through its row.
template <typename T>
T readOne(ObjectDataBase* db, Table table, const char* key)
{
    // Value-initialised, so that a bool or a number never starts undefined. The Reader lives for
    // this one call and fetches the whole table for it, Misc excepted; to read many settings,
    // share one Reader as ProjectOptions::read() does.
    T value{};
    Reader reader(db, nullptr);
    reader.read(table, key, value);
    return value;
}

// A decimal number read as a byte switch: on when its low byte is not 0.
bool byteSwitch(ObjectDataBase* db, const char* key)
{
    // The cast to quint8 drops the higher bits: 256 has the low byte 0 and is off, 257 has 1 and
    // is on.
    return db && quint8(readOne<qint64>(db, Table::General, key)) != 0;
}

// An item of a table of items, by the row that names it.
template <typename T>
T keyed(const QHash<QString, QString>& items, Table table, const QString& key)
{
    // Works on items copied earlier, so no database is needed. A key that is not among the items
    // gives a null text and with it the default of the row.
    T value{};
    const Row* row = SettingsCatalogue::find(table, key);
    if (!row || !accepts(row->type, &value)) {
        // There is no Reader and no fault list at this point, so the mismatch goes to the log. The
        // value is still converted, by a substitute row with an empty default.
        qWarning("Setting %s is not catalogued as the code reads it", qPrintable(key));
        const Row own{"", table, Scope::Project, LineRule::None, typeFor(&value), ""};
        convert(own, items.value(key), &value);
        return value;
    }
    convert(*row, items.value(key), &value);
    return value;
}

} // namespace

// ---- Line --------------------------------------------------------------------

bool ProjectOptions::Line::isJ1939(Stack stack) const
{
    // Line type J1939RawCan is the difference between the stacks: outside V4 it never counts as a
    // J1939 line, while on V4 the plain isJ1939() decides alone.
    return isJ1939() && (stack == Stack::V4 || type != LineType::J1939RawCan);
}

bool ProjectOptions::Line::isRawCan(Stack stack) const
{
    // RawCan counts on both stacks. The wider test of the plain isRawCan() applies to V4 only.
    return type == LineType::RawCan || (stack == Stack::V4 && isRawCan());
}

// ---- settings read on their own ----------------------------------------------

ProjectOptions::LineType ProjectOptions::readLineType(ObjectDataBase* db, quint8 line)
{
    // A missing database is tolerated by the single-setting functions: the readers return a
    // neutral value, the writers do nothing.
    return db ? db->getLineType(line) : LineType::None;
}

void ProjectOptions::writeLineType(ObjectDataBase* db, quint8 line, LineType type)
{
    if (db)
        db->setLineType(line, type);
}

bool ProjectOptions::readCia510Server(ObjectDataBase* db)
{
    // Without a database the answer is false, and the default in the catalogue is not consulted.
    return db && readOne<bool>(db, Table::J1939, SettingKeys::cia510ServerSupport);
}

void ProjectOptions::writeStackPath(ObjectDataBase* db, const QString& path)
{
    if (db)
        db->setMiscSetting(QLatin1String(SettingKeys::stackPath), path);
}

void ProjectOptions::clearPreviousToolVersion(ObjectDataBase* db)
{
    // Clearing means storing a null text under the key; the next read then treats the setting as
    // blank.
    if (db)
        db->setMiscSetting(QLatin1String(SettingKeys::previousToolVersion), QString());
}

void ProjectOptions::writeV4Stack(ObjectDataBase* db)
{
    if (!db)
        return;
    // The two settings are written as a pair, the same pair that writeNewProjectSettings() presets
    // for a new project.
    db->setGeneralSetting(QLatin1String(SettingKeys::newInitStructure), QStringLiteral("1"));
    // The spelling matters: read() compares with exactly "V4" and takes any other text for the
    // Classic stack.
    db->setGeneralSetting(QLatin1String(SettingKeys::useCoreHeaders), QStringLiteral("V4"));
}

void ProjectOptions::writeNewProjectSettings(ObjectDataBase* db)
{
    if (!db)
        return;
    // The J1939 rows are for a project with a J1939 line: it claims address
    // 0x80 with a NAME of zeros.
    static const struct
    {
        // Only General and J1939 rows may stand in this list. The loop below treats whatever is
        // not General as J1939, so a row of another table would be written to the J1939 settings.
        Table table;
        const char* item;
        const char* value;
    } kNewProject[] = {
        {Table::General, SettingKeys::newInitStructure, "1"}, {Table::General, SettingKeys::useCoreHeaders, "V4"},
        {Table::General, "receivebuffersize", "5"},           {Table::General, "transmitbuffersize", "5"},
        {Table::General, "co_timer_interval", "10000"},       {Table::General, SettingKeys::udsServerVersion, "6"},
        {Table::J1939, "startaddress", "0x80"},               {Table::J1939, "identitynumber", "0x0"},
        {Table::J1939, "manufacturercode", "0x0"},            {Table::J1939, "ecuinstance", "0"},
        {Table::J1939, "functioninstance", "0"},              {Table::J1939, "function", "0"},
        {Table::J1939, "vehiclesystem", "0"},                 {Table::J1939, "vehicleinstance", "0"},
        {Table::J1939, "industrygroup", "0"},                 {Table::J1939, "addresscapable", "1"},
        {Table::J1939, "bamsupport", "1"},                    {Table::J1939, "cia510serversupport", "0"},
    };
    // One J1939 line among the nodes is enough. The lines must have their types before this
    // function is called, or the J1939 rows are left out.
    bool j1939 = false;
    for (quint8 line : db->getNodes())
        j1939 = j1939 || isJ1939(db->getLineType(line));
    for (const auto& setting : kNewProject) {
        const QString item = QLatin1String(setting.item);
        const bool general = setting.table == Table::General;
        if (!general && !j1939)
            continue;
        // The current text is read first, because the presets only fill gaps.
        const QString stored = general ? db->getGeneralSetting(item) : db->getJ1939Setting(item);
        // A setting that already holds a text is kept, even one that differs from the preset;
        // spaces alone count as empty.
        if (!stored.trimmed().isEmpty())
            continue;
        if (general)
            db->setGeneralSetting(item, QLatin1String(setting.value));
        else
            db->setJ1939Setting(item, QLatin1String(setting.value));
    }
}

bool ProjectOptions::readCanFd(ObjectDataBase* db)
{
    // The setting is a number and not a flag: zero and negative values mean no CAN FD.
    return db && readOne<int>(db, Table::General, SettingKeys::canFdSupported) > 0;
}

int ProjectOptions::readMaxPdoBits(ObjectDataBase* db)
{
    // An otherwise empty ProjectOptions is filled with the one setting this function supplies, so
    // that the rule for the size stays in maxPdoBits() and is not repeated here. Without a
    // database the member keeps its initial value.
    ProjectOptions options;
    if (db)
        options.canFdSupported = int(readOne<int>(db, Table::General, SettingKeys::canFdSupported));
    return options.maxPdoBits();
}

quint64 ProjectOptions::readNodeId(ObjectDataBase* db)
{
    PerLine<CLiteral> nodeIds;
    Reader(db, nullptr).read(Table::General, SettingKeys::nodeId, nodeIds);
    return nodeIds.at(0).number;
}

quint64 ProjectOptions::readNetworkId(ObjectDataBase* db)
{
    return readOne<CLiteral>(db, Table::General, SettingKeys::networkId).number;
}

bool ProjectOptions::readSpecialVirtualObjects(ObjectDataBase* db)
{
    return byteSwitch(db, SettingKeys::specialVirtualObjects);
}

bool ProjectOptions::readAskGenerateSrdo(ObjectDataBase* db)
{
    return byteSwitch(db, SettingKeys::askGenerateSrdo);
}

bool ProjectOptions::readEnergyBusModifiedWithoutApply(ObjectDataBase* db)
{
    return db && readOne<bool>(db, Table::EnergyBus, SettingKeys::modificationWithoutApply);
}

void ProjectOptions::writeCreateToolVersion(ObjectDataBase* db, const QString& version)
{
    if (db)
        db->setMiscSetting(QLatin1String(SettingKeys::createToolVersion), version);
}

QString ProjectOptions::readSaveToolVersion(ObjectDataBase* db)
{
    return db ? readOne<QString>(db, Table::Misc, SettingKeys::saveToolVersion) : QString();
}

void ProjectOptions::writePreviousToolVersion(ObjectDataBase* db, const QString& version)
{
    if (db)
        db->setMiscSetting(QLatin1String(SettingKeys::previousToolVersion), version);
}

namespace {

// The stored text of a General or J1939 setting, of a per-line one the
// element of the line.
QString storedSettingText(ObjectDataBase* db, Table table, const QString& item, quint8 line)
{
    // Tables other than J1939 fall through to the General settings below, so callers should pass
    // one of these two. The line is ignored for an item that has one value for the whole project.
    if (table == Table::J1939)
        return PerLineSettings::isPerLine(PerLineSettings::Table::J1939, item) ? db->getJ1939SettingForLine(item, line)
                                                                               : db->getJ1939Setting(item);
    return PerLineSettings::isPerLine(PerLineSettings::Table::General, item) ? db->getGeneralSettingForLine(item, line)
                                                                             : db->getGeneralSetting(item);
}

} // namespace

bool ProjectOptions::readOn(ObjectDataBase* db, Table table, const QString& item, quint8 line)
{
    // The stored text is fetched without a Reader, so only this one item is requested; the
    // catalogue then converts it by table and key.
    return db && SettingsCatalogue::isOn(table, item, storedSettingText(db, table, item, line));
}

qint64 ProjectOptions::readNumber(ObjectDataBase* db, Table table, const QString& item, quint8 line)
{
    // Without a database the result is 0, which cannot be told from a stored 0.
    return db ? SettingsCatalogue::numberOf(table, item, storedSettingText(db, table, item, line)) : 0;
}

// ---- lines and derived values --------------------------------------------------

ProjectOptions::Line ProjectOptions::line(quint8 id) const
{
    // A plain search by id: the position in lines follows the order of the nodes and need not
    // equal the id.
    for (const Line& entry : lines) {
        if (entry.id == id)
            return entry;
    }
    // An unknown id gives an entry with that id and an otherwise default state, so callers get an
    // object to ask and need no separate check.
    Line none;
    none.id = id;
    return none;
}

ProjectOptions::LineType ProjectOptions::lineType(quint8 id) const
{
    return line(id).type;
}

QList<quint8> ProjectOptions::lineIds(int limit) const
{
    QList<quint8> ids;
    for (const Line& entry : lines) {
        if (entry.id < limit)
            ids.append(entry.id);
    }
    return ids;
}

bool ProjectOptions::multiLineCode(bool projectSettingCounts) const
{
    // With a single generated line the result depends on generateMultiLine, and on that only if
    // the caller lets the project setting count. Two or more generated lines are enough by
    // themselves.
    return generatedLines().size() > 1 || (projectSettingCounts && generateMultiLine);
}

bool ProjectOptions::overwritesPredefinedConnectionSet() const
{
    for (quint8 line = 0; line < 32; ++line) {
        if (overwritePredefinedConnectionSet.at(line) != 0)
            return true;
    }
    return false;
}

qint64 ProjectOptions::diagnosticDm(int dm) const
{
    // The number completes the key, so dm 1 reads "diagsupport_dm1". The text comes from the items
    // that read() copied; on options that were never read it is missing and the default applies.
    return keyed<qint64>(j1939Items, Table::J1939, QStringLiteral("diagsupport_dm%1").arg(dm));
}

qint64 ProjectOptions::diagnosticToolDm(int dm) const
{
    // Same scheme with its own prefix: dm 1 gives "diagsupport_dmtool1", a setting separate from
    // the one above.
    return keyed<qint64>(j1939Items, Table::J1939, QStringLiteral("diagsupport_dmtool%1").arg(dm));
}

ProjectOptions::TargetSettings ProjectOptions::targetSettings(int index) const
{
    // Builds the key from index and field: index 2 and "timer" give "targetsettings_2_timer". The
    // index goes in first, and as a number it cannot contain a place marker that the second arg()
    // would replace.
    auto item = [index](const char* field) {
        return QStringLiteral("targetsettings_%1_%2").arg(index).arg(QLatin1String(field));
    };
    TargetSettings settings;
    settings.name = keyed<QString>(generalItems, Table::General, item("name"));
    settings.defines = keyed<QString>(generalItems, Table::General, item("defines"));
    settings.timer = keyed<quint64>(generalItems, Table::General, item("timer"));
    // The key has to be spelled as it is stored. A corrected spelling here would find no item and
    // fall back to the default without a word about the stored value.
    settings.bigEndian = keyed<bool>(generalItems, Table::General, item("endianess"));
    settings.fullCan = keyed<bool>(generalItems, Table::General, item("fullcan"));
    settings.groupFilter = keyed<bool>(generalItems, Table::General, item("groupfilter"));
    settings.targetId = keyed<QString>(generalItems, Table::General, item("targetid"));
    return settings;
}

QString ProjectOptions::functionName(const QString& key) const
{
    // Trimmed here as well, because only Name rows are trimmed by convert(); a Text row would keep
    // the spaces around the name.
    return keyed<QString>(generalItems, Table::General, key).trimmed();
}

qint64 ProjectOptions::callbackCount(const QString& key) const
{
    // The caller passes the complete key. One that the catalogue lacks, or holds with a type unfit
    // for a qint64, produces a warning in the log.
    return keyed<qint64>(generalItems, Table::General, key);
}

CLiteral ProjectOptions::j1939Count(const QString& key) const
{
    return keyed<CLiteral>(j1939Items, Table::J1939, key);
}

const QHash<QString, QString>& ProjectOptions::storedItems(SettingsCatalogue::Table table) const
{
    // Static, because a reference is returned and must stay valid after the call. It stands for
    // the tables of which read() keeps no copy, Misc and Description.
    static const QHash<QString, QString> none;
    switch (table) {
    case Table::General: return generalItems;
    case Table::J1939: return j1939Items;
    case Table::EnergyBus: return energyBusItems;
    default: return none;
    }
}

// ---- read ----------------------------------------------------------------------

// ---- read(), group by group --------------------------------------------------

namespace {

// The group functions below name their table through these two constants. The exceptions are
// SelfStarting and Granularity, which come from Table::Description.
constexpr Table kReadGeneral = Table::General;
constexpr Table kReadJ1939 = Table::J1939;

// The NAME fields of the J1939 address claim.
void readNameOptions(Reader& r, ProjectOptions::J1939Name& name)
{
    // The member's type decides which row types are accepted. Changing it in the header can
    // therefore need another type in the catalogue, or rowFor() reports a fault on each full read.
    r.read(kReadJ1939, "identitynumber", name.identityNumber);
    r.read(kReadJ1939, "manufacturercode", name.manufacturerCode);
    r.read(kReadJ1939, "ecuinstance", name.ecuInstance);
    r.read(kReadJ1939, "functioninstance", name.functionInstance);
    r.read(kReadJ1939, "function", name.function);
    r.read(kReadJ1939, "vehiclesystem", name.vehicleSystem);
    r.read(kReadJ1939, "vehicleinstance", name.vehicleInstance);
    r.read(kReadJ1939, "industrygroup", name.industryGroup);
    r.read(kReadJ1939, "addresscapable", name.addressCapable);
}

// CAN buffers, COBs and indications.
void readCanOptions(Reader& r, ProjectOptions::Can& can)
{
    // This key is also written out in writeNewProjectSettings(), which presets "5" for both buffer
    // sizes. If it is renamed in one place only, the preset no longer reaches this member.
    r.read(kReadGeneral, "receivebuffersize", can.receiveBufferSize);
    r.read(kReadGeneral, "transmitbuffersize", can.transmitBufferSize);
    r.read(kReadGeneral, "user_tx_cob", can.userTxCob);
    r.read(kReadGeneral, "user_rx_cob", can.userRxCob);
    r.read(kReadGeneral, "sorted_coblist", can.sortedCobList);
    r.read(kReadGeneral, "only_one_hb_buffer", can.onlyOneHeartbeatBuffer);
    r.read(kReadGeneral, "event_can", can.eventCan);
    r.read(kReadGeneral, "canindication_cnt", can.canIndicationCount);
    r.read(kReadGeneral, "additional_cob_count", can.additionalCobCount);
    r.read(kReadGeneral, "rxindication_cnt", can.receiveIndicationCount);
    r.read(kReadGeneral, "txindication_cnt", can.transmitIndicationCount);
    r.read(kReadGeneral, "changedindication_cnt", can.changedIndicationCount);
    r.read(kReadGeneral, SettingKeys::driverGroupFilter, can.driverGroupFilter);
}

// ISO-TP connections and indications.
void readIsoTpOptions(Reader& r, ProjectOptions::IsoTp& isoTp)
{
    r.read(kReadGeneral, "isotp_supported", isoTp.supported);
    r.read(kReadGeneral, "isotp_client_con", isoTp.clientConnections);
    r.read(kReadGeneral, "isotp_server_con", isoTp.serverConnections);
    r.read(kReadGeneral, "isotp_connection_cnt", isoTp.connectionCount);
    r.read(kReadGeneral, "isotp_dyn_server_ind", isoTp.dynamicServerIndications);
    r.read(kReadGeneral, "isotp_dyn_client_ind", isoTp.dynamicClientIndications);
    r.read(kReadGeneral, "isotp_dyn_split_ind", isoTp.dynamicSplitIndications);
    r.read(kReadGeneral, "isotp_dyn_client_txack_ind", isoTp.dynamicClientTxAckIndications);
}

// UDS versions, counts, timing and CAN-IDs.
void readUdsOptions(Reader& r, ProjectOptions::Uds& uds)
{
    // A new project gets "6" for this setting from writeNewProjectSettings(), through the same
    // SettingKeys constant.
    r.read(kReadGeneral, SettingKeys::udsServerVersion, uds.serverVersion);
    r.read(kReadGeneral, "uds_client_cnt", uds.clientCount);
    r.read(kReadGeneral, "uds_server_active", uds.serverActive);
    r.read(kReadGeneral, "uds_seedkey_length", uds.seedKeyLength);
    r.read(kReadGeneral, "uds_session_timeout", uds.sessionTimeout);
    r.read(kReadGeneral, "uds_only_appl_session_check", uds.onlyApplicationSessionCheck);
    r.read(kReadGeneral, "uds_only_appl_security_check", uds.onlyApplicationSecurityCheck);
    r.read(kReadGeneral, "uds_client_partial_download", uds.clientPartialDownload);
    r.read(kReadGeneral, "uds_physical_request_id", uds.physicalRequestId);
    r.read(kReadGeneral, "uds_physical_response_id", uds.physicalResponseId);
    r.read(kReadGeneral, "uds_functional_request_id", uds.functionalRequestId);
    r.read(kReadGeneral, "uds_physical_request_ext_addr", uds.physicalRequestExtAddress);
    r.read(kReadGeneral, "uds_physical_response_ext_addr", uds.physicalResponseExtAddress);
    r.read(kReadGeneral, "uds_functional_request_ext_addr", uds.functionalRequestExtAddress);
    r.read(kReadGeneral, "uds_ext_addressing", uds.extendedAddressing);
    r.read(kReadGeneral, "uds_rdbip_canid", uds.rdbipCanId);
}

// J1939 stack features, counts and sizes.
void readJ1939FeatureOptions(Reader& r, ProjectOptions::J1939Features& features)
{
    // Preset to "1" by writeNewProjectSettings(), but only in a project with a J1939 line.
    r.read(kReadJ1939, "bamsupport", features.bamSupport);
    r.read(kReadJ1939, "bamcycletime", features.bamCycleTime);
    r.read(kReadJ1939, "cmdtsupport", features.cmdtSupport);
    r.read(kReadJ1939, "cmdtpackets", features.cmdtPackets);
    r.read(kReadJ1939, "nmea2000support", features.nmea2000Support);
    r.read(kReadJ1939, "requestsupport", features.requestSupport);
    r.read(kReadJ1939, "acknowledgeindication_cnt", features.acknowledgeIndicationCount);
    r.read(kReadJ1939, "diagsupport", features.diagnosticSupport);
    r.read(kReadJ1939, "diagtoolsupport", features.diagnosticToolSupport);
    r.read(kReadJ1939, "j1939fd_11bitmultipg", features.fd11BitMultiPg);
    r.read(kReadJ1939, "j1939fd_multipgbuffer", features.fdMultiPgBuffers);
    // The keys of these three settings say "sdm" while the members say sdg, so a search for one
    // spelling misses the other.
    r.read(kReadJ1939, "sdm_timer_interval", features.sdgTimerInterval);
    r.read(kReadJ1939, "sdm_rec_addr_cnt", features.sdgReceiveAddressCount);
    r.read(kReadJ1939, "sdm_loop_counter", features.sdgLoopCounter);
    // The General table has an item with the same key, read by readCanOptions(). The table
    // argument alone keeps the two values apart.
    r.read(kReadJ1939, "canindication_cnt", features.canIndicationCount);
    r.read(kReadJ1939, "recalladdrclaims", features.recallAddressClaims);
    r.read(kReadJ1939, "spnchanged", features.spnChanged);
    r.read(kReadJ1939, "propsupport", features.proprietarySupport);
    r.read(kReadJ1939, "bitwisemapping", features.bitwiseMapping);
    r.read(kReadJ1939, "dm_receivesize", features.diagnosticReceiveSize);
    r.read(kReadJ1939, "dm_transmitsize", features.diagnosticTransmitSize);
    r.read(kReadJ1939, "dmtool_receivesize", features.diagnosticToolReceiveSize);
    r.read(kReadJ1939, "dmtool_transmitsize", features.diagnosticToolTransmitSize);
}

// The first hardware target.
void readTargetOptions(Reader& r, ProjectOptions::Target& target)
{
    r.read(kReadGeneral, "targetsettings_cnt", target.count);
    r.read(kReadGeneral, "targetsettings_active", target.active);
    r.read(kReadGeneral, "all_targets", target.all);
    r.read(kReadGeneral, "target_id", target.id);
    // Only target 0 has its name read here. The settings of a target with another index come from
    // targetSettings(), which converts them when asked.
    r.read(kReadGeneral, "targetsettings_0_name", target.name);
    r.read(kReadGeneral, "co_timer_interval", target.timerInterval);
    r.read(kReadGeneral, "endian", target.bigEndian);
    r.read(kReadGeneral, "drv_filter", target.driverFilter);
    r.read(kReadGeneral, SettingKeys::hardwareDefines, target.defines);
    r.read(kReadGeneral, "co_srdo_interval", target.srdoTimerInterval);
}

// CANopen services and their counts.
void readCanopenOptions(Reader& r, ProjectOptions::Canopen& canopen)
{
    r.read(kReadGeneral, SettingKeys::nmtMaster, canopen.nmtMaster);
    r.read(kReadGeneral, SettingKeys::nodeId, canopen.nodeId);
    r.read(kReadGeneral, "co_node_id_fct", canopen.nodeIdFunction);
    r.read(kReadGeneral, SettingKeys::networkId, canopen.networkId);
    r.read(kReadGeneral, "lss_supported", canopen.lssSupported);
    r.read(kReadGeneral, "lss_inquiry_supported", canopen.lssInquirySupported);
    r.read(kReadGeneral, "idnego_supported", canopen.idNegotiationSupported);
    r.read(kReadGeneral, "flyma_supported", canopen.flyingMasterSupported);
    r.read(kReadGeneral, "max_slave_assignment", canopen.maxSlaveAssignment);
    r.read(kReadGeneral, "co_ml_ms", canopen.multiLineMasterSlave);
    r.read(kReadGeneral, "fct_pdo", canopen.pdoFunction);
    r.read(kReadGeneral, "fct_pdo_receive", canopen.pdoReceiveFunction);
    r.read(kReadGeneral, "sleep_mode_selection", canopen.sleepModeSelection);
    r.read(kReadGeneral, "sleep_wait_time", canopen.sleepWaitTime);
    r.read(kReadGeneral, "dynod", canopen.dynamicObjectDictionary);
    r.read(kReadGeneral, "csdo_write_special", canopen.csdoWriteSpecial);
    r.read(kReadGeneral, "emcy_routing", canopen.emcyRouting);
    r.read(kReadGeneral, "sdo_routing", canopen.sdoRouting);
    r.read(kReadGeneral, "event_led", canopen.ledEvent);
    r.read(kReadGeneral, "fct_store", canopen.storeFunction);
    r.read(kReadGeneral, SettingKeys::usdoServerEnabled, canopen.usdoServerEnabled);
    r.read(kReadGeneral, SettingKeys::usdoClientEnabled, canopen.usdoClientEnabled);
    r.read(kReadGeneral, SettingKeys::usdoServerCount, canopen.usdoServerCount);
    r.read(kReadGeneral, SettingKeys::usdoClientCount, canopen.usdoClientCount);
    r.read(kReadGeneral, "usdo_server_domain_write_ind_size", canopen.usdoServerDomainWriteSize);
    r.read(kReadGeneral, "usdo_split_indication_supported", canopen.usdoSplitIndication);
    r.read(kReadGeneral, "ignore_srdo_data_validation", canopen.ignoreSrdoDataValidation);
    // Not the J1939 item, whose key is "bitwisemapping" without the underscore and which goes to
    // features.bitwiseMapping.
    r.read(kReadGeneral, "bitwise_mapping", canopen.bitwiseMapping);
    r.read(kReadGeneral, "bootup_manager", canopen.bootupManager);
    r.read(kReadGeneral, "config_manager", canopen.configManager);
    r.read(kReadGeneral, "1010autostore_by_application", canopen.autoStoreByApplication);
    r.read(kReadGeneral, "sdo_blocktransfer_supported", canopen.sdoBlockTransfer);
    r.read(kReadGeneral, "sdo_blocktransfer_block_size", canopen.sdoBlockSize);
    r.read(kReadGeneral, "sdo_blocktransfer_min_data", canopen.sdoBlockMinData);
    r.read(kReadGeneral, "sdo_blocktransfer_crc_supported", canopen.sdoBlockCrc);
    r.read(kReadGeneral, "sdo_client_queue_supported", canopen.sdoClientQueue);
    r.read(kReadGeneral, "sdo_client_queue_size", canopen.sdoClientQueueSize);
    r.read(kReadGeneral, "sdo_client_queue_internal_access_supported", canopen.sdoClientQueueInternalAccess);
    r.read(kReadGeneral, "limit_check", canopen.limitCheck);
    r.read(kReadGeneral, "event_ssdo_domain_counter", canopen.ssdoDomainCounter);
    r.read(kReadGeneral, "sdo_split", canopen.sdoSplit);
    r.read(kReadGeneral, "enable_dynamic", canopen.enableDynamic);
    r.read(kReadGeneral, "event_ssdo_domain_write", canopen.ssdoDomainWriteEvents);
    r.read(kReadGeneral, "event_ssdo_domain_read", canopen.ssdoDomainReadEvents);
    r.read(kReadGeneral, "isotp_server_event", canopen.isoTpServerEvents);
    r.read(kReadGeneral, "isotp_client_event", canopen.isoTpClientEvents);
    PerLine<bool> selfStarting;
    r.read(Table::Description, "SelfStarting", selfStarting);
    canopen.selfStarting = selfStarting.at(0);
    r.read(Table::Description, "Granularity", canopen.granularity);
}

} // namespace

ProjectOptions ProjectOptions::read(ObjectDataBase* db, QStringList* faults)
{
    // Without a database the result is a default-constructed object: no row is consulted, so the
    // defaults of the catalogue are not in it, and no faults are noted.
    ProjectOptions options;
    if (!db)
        return options;
    // Hundreds of reads: from the snapshot, when one is attached.
    if (db->snapshotAttached())
        db->loadSnapshotPartNow(ProjectSnapshot::Settings);
    // One Reader serves the whole function. Each grouped table is thus fetched once, and mUsed is
    // complete when noteUnread() looks at it.
    Reader r(db, faults);
    constexpr Table G = Table::General;
    constexpr Table J = Table::J1939;
    constexpr Table M = Table::Misc;
    // Copies, because the Reader ends with this function. They let diagnosticDm(),
    // targetSettings() and the other keyed accessors work later without the database.
    options.generalItems = r.group(G);
    options.j1939Items = r.group(J);

    // Only the texts of this list are used, through textAt() below; the numbers are not. Reading
    // it through the Reader also marks its row as used.
    PerLine<quint64> lineTypes;
    r.read(G, SettingKeys::lineType, lineTypes);
    // The nodes decide which lines exist. A line type stored for an id that is not among them is
    // ignored.
    for (const quint8 id : db->getNodes()) {
        Line entry;
        entry.id = id;
        entry.type = ::lineTypeOf(lineTypes.textAt(id));
        options.lines.append(entry);
    }

    // One setting answers two questions: "V4" selects the V4 stack, "1" keeps the Classic stack
    // with the core data type header, and any other text means Classic without it.
    QString headers;
    r.read(G, SettingKeys::useCoreHeaders, headers);
    options.stack = headers == QLatin1String("V4") ? Stack::V4 : Stack::Classic;
    options.coreDataTypeHeader = headers == QLatin1String("1");
    r.read(M, "generateML", options.generateMultiLine);
    r.read(G, SettingKeys::newInitStructure, options.newInitStructure);
    r.read(G, "init_static_variables", options.initStaticVariables);
    r.read(G, "uds_bl_setting", options.udsBootloader);
    r.read(G, "compact_array_description", options.compactArrayDescription);
    r.read(G, "static_srdo_data", options.staticSrdoData);
    r.read(G, "uds_static_indication", options.udsStaticIndication);
    r.read(G, "gen_csharp_props", options.cSharpProps);
    r.read(G, "generate_cpp_output", options.cppOutput);
    r.read(M, "disableDocu", options.documentationDisabled);

    r.read(G, SettingKeys::canFdSupported, options.canFdSupported);
    r.read(G, "udsserver_supported", options.udsServerSupported);
    r.read(G, "udsclient_supported", options.udsClientSupported);

    r.read(J, "safetysupport", options.safetySupport);
    r.read(J, "dynsupport", options.dynamicSupport);
    r.read(J, SettingKeys::cia510ServerSupport, options.cia510Server);
    r.read(J, "cia510clientsupport", options.cia510Client);
    r.read(J, "j1939adapter", options.j1939Adapter);

    r.read(G, "generate_string_defaults", options.stringDefaults);
    r.read(G, "static_memory_specifier", options.staticMemorySpecifier);

    // From here on groups of settings are read by the functions above. Their order does not affect
    // the values, since each read depends only on its own item.
    readNameOptions(r, options.name);

    r.read(G, "applicationheader", options.applicationHeaders);
    r.read(J, "startaddress", options.startAddress);

    readCanOptions(r, options.can);
    readIsoTpOptions(r, options.isoTp);
    readUdsOptions(r, options.udsTexts);
    readJ1939FeatureOptions(r, options.j1939);
    readTargetOptions(r, options.target);
    readCanopenOptions(r, options.canopen);
    r.read(G, "overwrite_predef", options.overwritePredefinedConnectionSet);

    // The EnergyBus items as stored: the configuration header reads each
    // by its own rule.
    options.energyBusItems = r.group(Table::EnergyBus);

    r.read(G, "user_defines", options.userDefines);
    r.read(G, "generate_generation_counter", options.generationCounter);

    r.read(M, SettingKeys::stackPath, options.stackPath);
    r.read(M, SettingKeys::previousToolVersion, options.previousToolVersion);
    // The post-generation settings are only carried over here; nothing is started by reading them.
    r.read(M, "postGenEnabled", options.postGeneration.enabled);
    r.read(M, "postgencmd", options.postGeneration.command);
    r.read(M, "postgencmdargs", options.postGeneration.arguments);
    r.read(M, "postGenWait", options.postGeneration.wait);
    // Has to stay behind the last read: a row read after this call would be reported as catalogued
    // but not read.
    r.noteUnread();
    return options;
}
