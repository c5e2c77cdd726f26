// The text form's reader: the checks of the file and the import of its
// sections into the project, table by table.

#include "databasetextconverter.h"

#include "keycolumns.h"
#include "objectdatabase.h"
#include "sqlitestatement.h"
#include "textformlayout.h"

#include <QDebug>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <future>
#include <memory>

namespace {

// "0x" and hexadecimal digits, or decimal.
bool parseIndex(const QString& text, uint maximum)
{
    // A bare "0x" or an empty text leaves ok false, as does a number too large for uint. With
    // maximum 0xFFFF, "0x1A00" gives 6656 and passes, while "0x10000" gives 65536 and is refused.
    bool ok = false;
    const uint number = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toUInt(&ok, 16)
                                                                                  : text.toUInt(&ok, 10);
    return ok && number <= maximum;
}

} // namespace

// Keeps the first failure only, so what follows from it cannot hide the cause. A null entry stands
// for a failure of the file as a whole and gives a message without a line number.
void DatabaseTextConverter::failAt(const IniReader::Entry* entry, const QString& text)
{
    if (!mError.isEmpty())
        return;
    // The file name and the text go in through one arg() call, so a "%1" inside either of them is
    // not taken for a place marker.
    if (entry)
        mError = tr("Line %1 of %2: %3").arg(mReader.lineAt(entry->keyStart)).arg(mInputName, text);
    else
        mError = tr("%1: %2").arg(mInputName, text);
}

// The order matters: the test for a cut file comes before the parse, so that a file ending in the
// middle of a line is reported as cut short and not as a syntax error. It reads mTables, which
// must be loaded before.
bool DatabaseTextConverter::checkStructure()
{
    // A file of this writer announces its last line in its first.
    const QByteArray body = mText.startsWith("\xef\xbb\xbf") ? mText.mid(3) : mText;
    // Dropping the line feed lets the test below accept three endings: the line as written, with a
    // carriage return and line feed, and with no line break at all.
    const QByteArray last = endLine().chopped(1);
    // Only a text that starts with the writer's header is held to the end line; a text without
    // that header goes straight on to the parser.
    if (body.startsWith(headerLine().chopped(1)) && !body.endsWith(endLine())
        && !body.endsWith(last + QByteArrayLiteral("\r\n")) && !body.endsWith(last)) {
        failAt(nullptr, tr("the file ends before its last line; it was cut short."));
        return false;
    }
    // The parser gets mText, byte order mark included, and not body: the offsets of its entries
    // are later used to cut pieces out of mText.
    if (!mReader.parse(mText)) {
        mError = tr("Line %1 of %2 is neither a section, a key nor a comment: the file is not a project text.")
                     .arg(mReader.lineAt(mReader.errorOffset()))
                     .arg(mInputName);
        return false;
    }

    bool known = false;
    // One known table is enough. Unknown sections do not fail the file here; the import passes
    // over them.
    for (const IniReader::Section& section : mReader.sections()) {
        QString base;
        uint line = 0;
        if (section.name.isEmpty())
            continue;
        // The tables of a line are recognised by their names alone, because mTables was loaded
        // before importNodes and may not list the tables of lines the file is about to add.
        known = known || TextFormLayout::settingsTables().contains(section.name) || section.name == QLatin1String("Nodes")
            || TextFormLayout::splitLineTable(section.name, &base, &line) || mTables.contains(section.name);
    }
    if (!known) {
        failAt(nullptr, tr("the file holds none of the tables of a project."));
        return false;
    }
    for (const QString& required : {QStringLiteral("GeneralSettings"), QStringLiteral("MiscSettings")}) {
        const IniReader::Section* section = mReader.section(required);
        // A section header without entries counts as a missing table.
        if (!section || section->entries.isEmpty()) {
            failAt(nullptr, tr("the file lacks the table %1 that every project holds.").arg(required));
            return false;
        }
    }
    return true;
}

// Returns false with mError set on failure. Rows stored before the failure are not taken back
// here, so undoing them is up to the caller.
bool DatabaseTextConverter::convertTextToSql()
{
    mError.clear();
    // Stays false when the file stores no hash. A hash that does not match leaves it false too,
    // but does not make the import fail.
    mHashMatches = false;
    // Makes the first call of internTexts that needs the cache load it afresh from the database of
    // this import.
    mStringsCached = false;
    if (!mDatabase) {
        mError = tr("No project database to read into.");
        return false;
    }
    // Needed before checkStructure, which looks section names up in mTables.
    loadTableNames();
    if (!checkStructure())
        return false;

    // The file's hash is taken on a thread of its own beside the import.
    std::future<bool> hashMatches;
    if (const IniReader::Section* misc = mReader.section(QStringLiteral("MiscSettings"))) {
        const IniReader::Entry* stored = nullptr;
        // The loop runs to the end on purpose of the last entry: if the key appears twice, the
        // later one is taken.
        for (const IniReader::Entry& entry : misc->entries) {
            if (mReader.key(entry) == TextFormLayout::kFileHash)
                stored = &entry;
        }
        if (stored) {
            // The thread works on its own QByteArray and on plain offsets, not on this object or
            // its entries. The copy shares the bytes with mText, so it costs little and keeps them
            // alive until the thread is done.
            const QByteArray text = mText;
            const qsizetype start = stored->valueStart;
            const qsizetype length = stored->valueLength;
            hashMatches = std::async(std::launch::async, [text, start, length]() {
                return text.mid(start, length) == contentHash(text, start, length).toLatin1();
            });
        }
    }
    // Runs on each way out from here on and waits for the thread, so mHashMatches has its final
    // value only once this function has returned. Without a stored hash the future is not valid
    // and get() must not be called.
    const auto takeHash = qScopeGuard([this, &hashMatches]() {
        if (hashMatches.valid())
            mHashMatches = hashMatches.get();
    });

    // The rows of the large tables are made from here on, beside the import.
    startRows();
    // Guards run in reverse order of their declaration, so the row work is finished before the
    // hash is waited for.
    const auto rowsDone = qScopeGuard([this]() { finishRows(); });

    // Lines first: adding a line creates its tables and its default
    // settings, which the groups below fill or replace.
    importNodes();
    // Adding lines has created tables. Without this second load, the sections of a new line would
    // be skipped below as tables the database does not have.
    loadTableNames();

    for (const IniReader::Section& section : mReader.sections()) {
        // Also catches a failure of importNodes, which returns nothing itself.
        if (failed())
            break;
        const QString& group = section.name;
        QString base;
        uint line = 0;
        if (group.isEmpty() || group == QLatin1String("Nodes")) {
            continue;
        } else if (TextFormLayout::settingsTables().contains(group)) {
            importSettingsGroup(section);
        } else if (TextFormLayout::splitLineTable(group, &base, &line)) {
            // A section for a line that the database does not have is passed over without an
            // error.
            if (!mTables.contains(group))
                continue;
            // Comes before the import function is chosen, since all of them get their rows through
            // rowsOf or plainRowsOf.
            takeRows(section);
            if (base == QLatin1String("Objects"))
                importObjects(section);
            else if (base == QLatin1String("SubObjects"))
                importSubObjects(section);
            else if (base == QLatin1String("UDSSettings"))
                importUDSSettings(section);
            else
                importNumberedRows(section, TextFormLayout::numberedKeyColumns(base));
        } else if (mTables.contains(group) && group != QLatin1String("Strings")) {
            // Strings is left out because its ids belong to the database the text came from. Texts
            // get their ids in this database through internTexts and getStringId instead.
            takeRows(section);
            importGenericTable(section);
        } else {
            qDebug() << "unhandled group" << group;
        }
    }
    mColumnCache.clear();
    mInserts.clear();
    // mLastInsert shares its statement with mDirectInserts, so both have to let go before the
    // statement is released.
    mLastInsert.reset();
    mDirectInserts.clear();
    mRows.clear();
    mPlainRows.clear();
    mTextIds.clear();
    return !failed();
}

// Puts the texts into the table Strings ahead of the rows that refer to them. Each pair in
// asciiTexts holds the bytes of a text and its position in texts, which lets mTextIds find an id
// without making a QString.
void DatabaseTextConverter::internTexts(const QStringList& texts,
                                        const std::vector<std::pair<QByteArrayView, qsizetype>>& asciiTexts,
                                        bool hasNull)
{
    if (texts.isEmpty())
        return;
    const bool direct = SqliteStatement::available(mConnection);
    if (direct && !hasNull) {
        // The cache holds the table; the texts it lacks get consecutive ids
        // in the order of the rows.
        if (!mStringsCached) {
            mDatabase->cacheStrings();
            mStringsCached = true;
        }
        QList<int> ids;
        // ids runs parallel to texts. With texts "Speed" and "Torque" and ids 41 and 42, the pair
        // ("Torque", 1) enters "Torque" with 42 into mTextIds.
        mDatabase->addStrings(texts, &ids);
        mTextIds.reserve(mTextIds.size() + asciiTexts.size());
        for (const auto& [text, at] : asciiTexts) {
            // A position beyond the list yields -1, and a text without a valid id is not entered.
            if (ids.value(at, -1) >= 0)
                mTextIds.emplace(std::string_view(text.data(), size_t(text.size())), ids.at(at));
        }
        return;
    }

    // A null text is stored as NULL.
    QSet<QString> missing(texts.cbegin(), texts.cend());
    // The set holds each text once however often it occurs, and the loop below takes out those
    // already stored, so only new ones are inserted.
    QSqlQuery query(mConnection);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select string from Strings")))
        return;
    while (query.next())
        missing.remove(query.value(0).toString());
    // Ends the select before the same table is written to, and frees the query for the prepare
    // further down.
    query.finish();
    if (direct) {
        SqliteStatement insert(mConnection, QStringLiteral("insert into Strings (string) values(?)"));
        for (const QString& text : std::as_const(missing)) {
            insert.bindText(0, text);
            // A failed insert is logged and ends the loop, but does not fail the import.
            if (!insert.isValid() || !insert.exec()) {
                qDebug() << Q_FUNC_INFO << insert.errorString();
                break;
            }
        }
    } else if (query.prepare(QStringLiteral("insert into Strings (string) values(?)"))) {
        for (const QString& text : std::as_const(missing)) {
            query.addBindValue(text);
            if (!query.exec()) {
                qDebug() << Q_FUNC_INFO << query.lastError().text();
                break;
            }
        }
    }
    // The inserts above went straight to the table, so the cache has to be read again to know the
    // new ids.
    mDatabase->cacheStrings();
    mStringsCached = true;
    // The ids of the texts taken by their bytes come from the cache now.
    mTextIds.clear();
}

// Called once before the lines are added and once after. The column cache is dropped along with
// the names, because it describes tables that may have changed.
void DatabaseTextConverter::loadTableNames()
{
    mTables.clear();
    mColumnCache.clear();
    QSqlQuery query(mConnection);
    if (query.exec(QStringLiteral("select name from sqlite_master where type = 'table'"))) {
        while (query.next())
            mTables.insert(query.value(0).toString());
    }
}

void DatabaseTextConverter::importNodes()
{
    const IniReader::Section* section = mReader.section(QStringLiteral("Nodes"));
    if (!section)
        return;
    // Depth 1: the first part of the path is the line number, and what remains of each key names a
    // column.
    for (const Row& row : rowsOf(*section, 1)) {
        const QString& node = row.path.first();
        bool ok = false;
        const uint id = node.toUInt(&ok, 10);
        if (!ok || id > 255) {
            failAt(row.first, tr("\"%1\" in the table Nodes is not a line number.").arg(node));
            return;
        }
        // The line is added with default data first, and the columns the file holds are then set
        // on it one by one. Columns not in the file keep their defaults.
        mDatabase->addNode(quint8(id), ObjectDataBase::NODE_DATA_T());
        for (const auto& column : row.columns)
            mDatabase->setNodeSqlValue(node, column.first, mReader.valueText(*column.second));
    }
}

void DatabaseTextConverter::importSettingsGroup(const IniReader::Section& section)
{
    const QString& group = section.name;
    // setDescriptionSetting takes no line number, so the line is chosen before the first setting
    // is stored.
    if (group == QLatin1String("DescriptionSettings"))
        mDatabase->setDescriptionLine(0);
    for (const IniReader::Entry& entry : section.entries) {
        // The whole key: an item name with a "/" comes back as it was written.
        const QString key = mReader.key(entry);
        const QString value = mReader.valueText(entry);
        if (group == QLatin1String("DescriptionSettings"))
            mDatabase->setDescriptionSetting(key, value);
        else if (group == QLatin1String("GeneralSettings"))
            mDatabase->setGeneralSetting(key, value);
        else if (group == QLatin1String("J1939Settings"))
            mDatabase->setJ1939Setting(key, value);
        else if (group == QLatin1String("MiscSettings"))
            mDatabase->setMiscSetting(key, value);
        else if (group == QLatin1String("EnergyBusSettings"))
            mDatabase->setEnergyBusSetting(key, value);
    }
}

// Byte arrays are kept as they are and every other kind of value becomes text. A plain entry skips
// the decoding into a QVariant.
QVariant DatabaseTextConverter::textOrBytes(const IniReader::Entry& entry) const
{
    if (mReader.isPlain(entry))
        return mReader.valueText(entry);
    const QVariant value = mReader.value(entry);
    return value.metaType().id() == QMetaType::QByteArray ? value : QVariant(IniReader::textOf(value));
}

void DatabaseTextConverter::importObjects(const IniReader::Section& section)
{
    // The fast way for sections whose rows are available in plain form. If fillObjectRows returns
    // false, the whole section goes through the row by row import below.
    if (const PlainRows* plain = plainRowsOf(section)) {
        if (fillObjectRows(section, *plain, false))
            return;
    }
    for (const Row& row : rowsOf(section, 1)) {
        if (!importObjectRow(section, row.path.first(), QString(), row.columns, row.first))
            return;
    }
}

void DatabaseTextConverter::importSubObjects(const IniReader::Section& section)
{
    if (const PlainRows* plain = plainRowsOf(section)) {
        if (fillObjectRows(section, *plain, true))
            return;
    }
    // Depth 2: object index, then sub-index. A failed row ends the section, with the error already
    // set.
    for (const Row& row : rowsOf(section, 2)) {
        if (!importObjectRow(section, row.path.at(0), row.path.at(1), row.columns, row.first))
            return;
    }
}

// A null sub marks a row of an object table; otherwise both indexes are checked. The checks only
// decide whether the row is accepted: object and sub are handed on as the file wrote them, not as
// numbers.
bool DatabaseTextConverter::importObjectRow(const IniReader::Section& section, const QString& object,
                                            const QString& sub,
                                            const QList<QPair<QString, const IniReader::Entry*>>& columns,
                                            const IniReader::Entry* first)
{
    if (sub.isNull()) {
        if (!parseIndex(object, 0xFFFF)) {
            failAt(first, tr("\"%1\" in the table %2 is not an object index.").arg(object, section.name));
            return false;
        }
    } else if (!parseIndex(object, 0xFFFF) || !parseIndex(sub, 0xFF)) {
        failAt(first, tr("\"%1/%2\" in the table %3 is not an object index and sub-index.")
                          .arg(object, sub, section.name));
        return false;
    }
    QList<QPair<QString, QVariant>> values;
    values.reserve(columns.size());
    for (const auto& column : columns) {
        // An object's device class arrives as the id of its text.
        if (sub.isNull() && column.first == QLatin1String("device_class"))
            values.append({column.first, QString::number(mDatabase->getStringId(mReader.valueText(*column.second)))});
        else
            values.append({column.first, textOrBytes(*column.second)});
    }
    // The row is handed over in one call, with its columns in the order of the file.
    mDatabase->setTextFormRowValues(section.name, object, sub, values);
    return true;
}

// Stores rows whose path consists of the values of keyColumns, in that order. An empty keyColumns
// means there is no way to read the path, and the section is skipped.
void DatabaseTextConverter::importNumberedRows(const IniReader::Section& section, const QStringList& keyColumns)
{
    if (keyColumns.isEmpty())
        return;
    if (const PlainRows* plain = plainRowsOf(section)) {
        if (fillNumberedRows(section, *plain, keyColumns))
            return;
    }
    const QString& group = section.name;
    KeyColumns keys(group, columnTypes(group));
    QStringList keyTypes;
    // Names, types and values are parallel lists, since insertRow looks up the type of a value by
    // its index.
    for (const QString& key : keyColumns)
        keyTypes << keys.of(key).type;

    // A column is taken once: the key columns, then the first value of each.
    const quint64 keyPlaces = keys.placesOf(keyColumns);
    for (const Row& row : rowsOf(section, int(keyColumns.size()))) {
        QStringList columns = keyColumns;
        QStringList types = keyTypes;
        QStringList values;
        columns.reserve(keyColumns.size() + row.columns.size());
        types.reserve(keyColumns.size() + row.columns.size());
        values.reserve(keyColumns.size() + row.columns.size());
        for (const QString& part : row.path) {
            const QString number = TextFormLayout::rowNumber(part);
            bool ok = false;
            // Only ok matters here; the number itself travels on as text and is converted when it
            // is bound.
            number.toLongLong(&ok, 10);
            if (!ok) {
                failAt(row.first, tr("\"%1\" in the table %2 is not a number.").arg(part, group));
                return;
            }
            values << number;
        }
        // One bit for each column already taken, starting with the keys. With keys at places 0 and
        // 1 the mask is 3; a column at place 4 makes it 19, and a second entry for place 4 is then
        // skipped.
        quint64 taken = keyPlaces;
        for (const auto& key : row.columns) {
            const KeyColumns::Info& info = keys.of(key.first);
            if (info.column.isEmpty())
                continue;
            // The mask has 64 bits. A column without a place, or with one past 63, is looked up by
            // name in the list instead.
            if (info.place >= 0 && info.place < 64) {
                if (taken & (quint64(1) << info.place))
                    continue;
                taken |= quint64(1) << info.place;
            } else if (columns.contains(info.column)) {
                continue;
            }
            QString value = mReader.valueText(*key.second);
            // Such a column stores the id of the text in Strings and not the text itself.
            if (info.isString)
                value = QString::number(mDatabase->getStringId(value));
            columns << info.column;
            types << info.type;
            values << value;
        }
        insertRow(group, columns, types, values, row.first);
        if (failed())
            return;
    }
}

// Here the path holds the name of the key column and then its value, so the key column comes from
// the file and not from the layout. The rows are walked twice: first to find that name, then to
// store them.
void DatabaseTextConverter::importUDSSettings(const IniReader::Section& section)
{
    const QString& group = section.name;
    KeyColumns keys(group, columnTypes(group));

    const QList<Row>& rows = rowsOf(section, 2);
    QSet<QString> keyGroups;
    for (const Row& row : rows)
        keyGroups.insert(row.path.first());
    // Exactly one group at the first level, named after the key column.
    if (keyGroups.size() != 1)
        return;
    const KeyColumns::Info key = keys.of(*keyGroups.constBegin());
    if (key.column.isEmpty())
        return;
    for (const Row& row : rows) {
        QStringList columns = {key.column};
        QStringList types = {key.type};
        QStringList values = {row.path.at(1)};
        for (const auto& entry : row.columns) {
            const KeyColumns::Info& info = keys.of(entry.first);
            // The key column is in the list from the start, so an entry of the same name cannot
            // replace the value from the path. For other columns the first entry wins.
            if (info.column.isEmpty() || columns.contains(info.column))
                continue;
            columns << info.column;
            types << info.type;
            values << mReader.valueText(*entry.second);
        }
        insertRow(group, columns, types, values, row.first);
        if (failed())
            return;
    }
}

// The path only groups entries into rows; its value is not stored. What goes into the table comes
// from the columns alone.
void DatabaseTextConverter::importGenericTable(const IniReader::Section& section)
{
    const QString& group = section.name;
    KeyColumns keys(group, columnTypes(group));
    for (const Row& row : rowsOf(section, 1)) {
        QStringList columns;
        QStringList types;
        QStringList values;
        for (const auto& entry : row.columns) {
            const KeyColumns::Info& info = keys.of(entry.first);
            if (info.column.isEmpty() || columns.contains(info.column))
                continue;
            QString value = mReader.valueText(*entry.second);
            if (info.isString)
                value = QString::number(mDatabase->getStringId(value));
            columns << info.column;
            types << info.type;
            values << value;
        }
        // A row in which no entry matches a column of the table would give an insert without
        // columns, so it is left out.
        if (!columns.isEmpty())
            insertRow(group, columns, types, values, row.first);
        if (failed())
            return;
    }
}

// columns, types and values must have the same length and order. A value that does not fit a
// number column fails the import, with where giving the line, while an error from the database is
// only logged and the next row goes on.
void DatabaseTextConverter::insertRow(const QString& table, const QStringList& columns, const QStringList& types,
                                      const QStringList& values, const IniReader::Entry* where)
{
    const auto notANumber = [&](int i) {
        failAt(where, tr("the value \"%1\" of the column %2 in the table %3 is not a number.")
                          .arg(values.at(i), columns.at(i), table));
    };
    // Called only when no statement is prepared yet for this table and these columns. Two columns
    // give "values(?,?)". "or replace" lets a row of the file take the place of a default row with
    // the same key.
    auto statementText = [&] {
        QStringList names;
        for (const QString& column : columns)
            names << TextFormLayout::quoted(column);
        return QStringLiteral("insert or replace into %1 (%2) values(%3)")
            .arg(TextFormLayout::quoted(table), names.join(QLatin1Char(',')),
                 QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    };
    // Hands each value to `number`, `bytes` or `text` as its column's declared
    // type stores it; false (the failure set) where a number column holds no
    // number.
    const auto bindValues = [&](auto&& number, auto&& bytes, auto&& text) {
        for (int i = 0; i < columns.size(); ++i) {
            const QString& type = types.at(i);
            // The comparison is case-sensitive and relies on type names in lower case. A type
            // containing "int" is handled as a number before the other kinds are looked at.
            if (type.contains(QLatin1String("int"))) {
                // A number column takes numbers only.
                bool ok = false;
                const qlonglong value = QStringView(values.at(i)).trimmed().toLongLong(&ok, 10);
                if (!ok) {
                    notANumber(i);
                    // Leaves before the statement is run, so a row with a bad number is not stored
                    // in part.
                    return false;
                }
                number(i, value);
            } else if (type.contains(QLatin1String("blob"))) {
                bytes(i, values.at(i).toUtf8());
            } else if (type.isEmpty()) {
                // No declared type: a number stays a number.
                bool ok = false;
                const qlonglong value = values.at(i).toLongLong(&ok, 10);
                if (ok)
                    number(i, value);
                else
                    text(i, values.at(i));
            } else {
                text(i, values.at(i));
            }
        }
        return true;
    };
    // Rows of a table mostly have the columns of the row before.
    SqliteStatement* direct = nullptr;
    // Comparing with the row before saves building the signature and looking it up. The columns
    // must match in order as well, since values are bound by position.
    if (mLastInsert && table == mLastInsertTable && columns == mLastInsertColumns) {
        direct = mLastInsert.get();
    } else if (SqliteStatement::available(mConnection)) {
        // For a table T with the columns a and b this is "T|a,b". The same columns in another
        // order make another signature and another statement.
        const QString signature = table + QLatin1Char('|') + columns.join(QLatin1Char(','));
        auto found = mDirectInserts.find(signature);
        if (found == mDirectInserts.end())
            found = mDirectInserts.insert(signature, std::make_shared<SqliteStatement>(mConnection, statementText()));
        mLastInsert = *found;
        mLastInsertTable = table;
        mLastInsertColumns = columns;
        direct = mLastInsert.get();
    }
    if (direct) {
        // Each value bound as it is stored, without a QVariant in between.
        if (!bindValues([direct](int i, qlonglong value) { direct->bindInt(i, value); },
                        [direct](int i, const QByteArray& value) { direct->bind(i, value); },
                        [direct](int i, const QString& value) { direct->bindText(i, value); }))
            return;
        // A statement that could not be prepared stays in mDirectInserts as well, so its validity
        // is tested for every row.
        if (!direct->isValid() || !direct->exec())
            qDebug() << Q_FUNC_INFO << table << "failed:" << direct->errorString();
        return;
    }

    QVariantList bound;
    // The index can be ignored: bindValues goes through the columns from 0 upwards and hands over
    // exactly one value for each, so the list ends up in the order of the placeholders.
    const auto append = [&bound](int, const auto& value) { bound << QVariant(value); };
    if (!bindValues(append, append, append))
        return;
    const QString signature = table + QLatin1Char('|') + columns.join(QLatin1Char(','));
    auto query = mInserts.find(signature);
    if (query == mInserts.end()) {
        const QString statement = statementText();
        QSqlQuery prepared(mConnection);
        // A statement that fails to prepare is not kept, so the next row with this signature tries
        // again.
        if (!prepared.prepare(statement)) {
            qDebug() << Q_FUNC_INFO << statement << "failed:" << prepared.lastError().text();
            return;
        }
        query = mInserts.insert(signature, prepared);
    }
    // Every placeholder is bound anew, so nothing is left over from the row that used this query
    // before.
    for (int i = 0; i < bound.size(); ++i)
        query->bindValue(i, bound.at(i));
    if (!query->exec())
        qDebug() << Q_FUNC_INFO << query->lastQuery() << "failed:" << query->lastError().text();
}
