// The text form's writer: the project's tables as sections of rows, read
// side by side on connections of their own where it can be, the file's
// hash taken as the text grows.

#include "databasetextconverter.h"

#include "iniwriter.h"
#include "objectdatabase.h"
#include "sha256.h"
#include "sidebysidereads.h"
#include "sqlitestatement.h"
#include "textformlayout.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <charconv>
#include <functional>
#include <memory>
#include <mutex>

namespace {

// Stands in for the hash until the file is complete; as long as a hash.
const QString kHashPlaceholder(64, QLatin1Char('0'));

// Threads that read tables beside the one that saves.
constexpr int kReadHelpers = 3;

// An objects or sub-objects table of more rows is read in parts of about
// this many rows, side by side.
constexpr qint64 kRowsPerPart = 4096;

// A line of a row holds its path, a column name and a value: some 30 bytes
// in a project text. Room that is reserved and not written costs no memory.
constexpr qsizetype kBytesPerLine = 48;

constexpr int kMostParts = 6;

QStringList objectKeyColumns(bool subObjects)
{
    if (subObjects)
        return {QStringLiteral("objectindex"), QStringLiteral("subindex")};
    return {QStringLiteral("objectindex")};
}

// A column value as the file stores it: blobs as byte arrays, all else as text.
QVariant fileValue(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QByteArray)
        return value.toByteArray();
    return QVariant(value.isNull() ? QStringLiteral("") : value.toString());
}

} // namespace

// The rows of one statement: straight from SQLite when the driver shares
// its library with this program, else through QSqlQuery. value() gives a
// column as QSqlQuery::value() does; the typed readers skip the QVariant.
class DatabaseTextConverter::TableRows
{
public:
    TableRows(const QSqlDatabase& connection, const QString& statement)
    {
        if (SqliteStatement::available(connection)) {
            mDirect = std::make_unique<SqliteStatement>(connection, statement);
            mOk = mDirect->isValid();
            return;
        }
        mQuery = QSqlQuery(connection);
        mQuery.setForwardOnly(true);
        mOk = mQuery.exec(statement);
        if (mOk)
            mRecord = mQuery.record();
    }

    bool ok() const { return mOk; }
    bool next() { return mDirect ? mDirect->step() : mQuery.next(); }
    int columnCount() const { return mDirect ? mDirect->columnCount() : mRecord.count(); }
    QString columnName(int column) const
    {
        return mDirect ? mDirect->columnName(column) : mRecord.fieldName(column);
    }
    QVariant value(int column) const { return mDirect ? mDirect->value(column) : mQuery.value(column); }
    // An integer column of a direct statement.
    bool integerAt(int column, qint64* number) const
    {
        if (!mDirect || mDirect->columnType(column) != SqliteStatement::Integer)
            return false;
        *number = mDirect->columnInt(column);
        return true;
    }
    // A NULL column of a direct statement.
    bool nullAt(int column) const { return mDirect && mDirect->columnType(column) == SqliteStatement::Null; }
    // A text column of a direct statement that is ASCII only.
    bool asciiAt(int column, QByteArrayView* text) const
    {
        if (!mDirect || mDirect->columnType(column) != SqliteStatement::Text)
            return false;
        const QByteArrayView bytes = mDirect->columnText(column);
        for (const char ch : bytes) {
            if (uchar(ch) >= 0x80)
                return false;
        }
        *text = bytes;
        return true;
    }
    qint64 longAt(int column) const
    {
        qint64 number = 0;
        return integerAt(column, &number) ? number : value(column).toLongLong();
    }
    uint uintAt(int column) const
    {
        qint64 number = 0;
        return integerAt(column, &number) ? uint(number) : value(column).toUInt();
    }

private:
    std::unique_ptr<SqliteStatement> mDirect;
    QSqlQuery mQuery;
    QSqlRecord mRecord;
    bool mOk = false;
};

bool DatabaseTextConverter::convertSqlToText()
{
    mText.clear();
    mHashOffset = -1;

    QStringList tables;
    {
        QSqlQuery query(mConnection);
        if (!query.exec(QStringLiteral("select name from sqlite_master where type = 'table'")))
            return false;
        while (query.next())
            tables.append(query.value(0).toString());
    }
    // Sections in the order QSettings writes them.
    std::sort(tables.begin(), tables.end());

    // Nothing else writes the project while it is saved; with every
    // connection seeing the same rows, the tables can be read side by side.
    if (mDatabase && QThread::currentThread() == mDatabase->thread() && SqliteStatement::available(mConnection)
        && SqliteStatement::inAutocommit(mConnection) && SideBySideReads::helpersFor(tables.size(), kReadHelpers) > 0)
        return convertSideBySide(tables);

    // One read transaction: every table is written from the same state.
    QSqlQuery transaction(mConnection);
    const bool inTransaction = transaction.exec(QStringLiteral("BEGIN"));

    normalizeEmptyValues(tables);
    loadStrings();

    mText = headerLine();
    reserveText(tableSizes(tables));
    qsizetype hashAt = -1;
    for (const QString& table : qAsConst(tables)) {
        if (table == QLatin1String("Strings") || table.startsWith(QLatin1String("sqlite_"))) {
            qDebug() << "Ignored table " << table;
            continue;
        }
        if (TextFormLayout::settingsTables().contains(table)) {
            appendSettingsSection(table, &hashAt);
            continue;
        }
        // The section goes straight into the text; without rows it is taken back.
        const qsizetype sectionStart = mText.size();
        IniWriter::appendSection(mText, table);
        const qsizetype bodyStart = mText.size();
        exportTable(mConnection, table, mText);
        if (mText.size() == bodyStart)
            mText.truncate(sectionStart);
    }
    mText += endLine();

    if (inTransaction)
        transaction.exec(QStringLiteral("COMMIT"));
    mStrings.clear();
    mColumnCache.clear();

    // The hash covers the bytes of the file apart from its own value.
    if (hashAt >= 0) {
        const QByteArray hash = contentHash(mText, hashAt, kHashPlaceholder.size()).toLatin1();
        mText.replace(hashAt, hash.size(), hash);
    }
    return true;
}

// The jobs that write the sections side by side, and what they write.
struct DatabaseTextConverter::SectionJobs
{
    struct Section
    {
        std::vector<std::size_t> jobs;   // none: a settings table
        std::vector<WrittenPart> parts;  // of an objects table in parts
        QByteArray text;                 // of a table in one job, with its head
    };
    std::vector<Section> sections;  // by table
    std::vector<SideBySideReads::Job> jobs;
    std::vector<qint64> weights;
};

bool DatabaseTextConverter::convertSideBySide(const QStringList& tables)
{
    // The largest tables are read first.
    const QHash<QString, TableSize> sizes = tableSizes(tables);
    normalizeSideBySide(tables, sizes);
    loadStrings();

    QStringList written;
    for (const QString& table : tables) {
        if (table != QLatin1String("Strings") && !table.startsWith(QLatin1String("sqlite_")))
            written << table;
    }
    SectionJobs jobs;
    addSectionJobs(written, sizes, jobs);
    mText = headerLine();
    reserveText(sizes);
    writeSections(written, jobs);
    mStrings.clear();
    mColumnCache.clear();
    return true;
}

void DatabaseTextConverter::normalizeSideBySide(const QStringList& tables, const QHash<QString, TableSize>& sizes)
{
    // Which tables hold values to make uniform is read side by side; only
    // those are changed, here, before any table is written.
    const QList<Normalization> all = normalizations(tables);
    std::vector<QList<int>> needed(std::size_t(all.size()));
    {
        // A large table is searched in ranges of rows side by side.
        std::vector<SideBySideReads::Job> jobs;
        std::vector<qint64> weights;
        std::mutex found;
        for (qsizetype i = 0; i < all.size(); ++i) {
            const Normalization& normalization = all.at(i);
            QStringList any;
            for (const QString& condition : normalization.conditions)
                any << QStringLiteral("max(%1)").arg(condition);
            const QString search = QStringLiteral("select %1 from %2").arg(any.join(QLatin1Char(',')), TextFormLayout::quoted(normalization.table));
            const auto [first, last] = rowidRange(normalization.table);
            const int parts = int(std::clamp<qint64>((last - first + 1) / kRowsPerPart, 1, kMostParts));
            for (int k = 0; k < parts; ++k) {
                QString statement = search;
                if (parts > 1) {
                    const qint64 from = first + (last - first + 1) * k / parts;
                    const qint64 to = first + (last - first + 1) * (k + 1) / parts;
                    statement += QStringLiteral(" where rowid >= %1 and rowid < %2").arg(from).arg(to);
                }
                weights.push_back(sizes.value(normalization.table).lines / parts);
                jobs.push_back([&normalization, &needed, &found, i, statement](const QSqlDatabase& on) {
                    SqliteStatement values(on, statement);
                    const bool read = values.isValid() && values.step();
                    QList<int> columns;
                    for (qsizetype c = 0; c < normalization.conditions.size(); ++c) {
                        if (!read || values.columnInt(int(c)) != 0)
                            columns << int(c);
                    }
                    const std::lock_guard<std::mutex> lock(found);
                    QList<int>& into = needed[std::size_t(i)];
                    for (const int c : qAsConst(columns)) {
                        if (!into.contains(c))
                            into << c;
                    }
                });
            }
        }
        SideBySideReads reads(mDatabase.data(), mConnection, std::move(jobs),
                              SideBySideReads::helpersFor(all.size(), kReadHelpers), weights);
        reads.waitForAll();
    }
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (!needed[std::size_t(i)].isEmpty())
            normalize(all.at(i), needed[std::size_t(i)]);
    }
}

std::pair<qint64, qint64> DatabaseTextConverter::rowidRange(const QString& table) const
{
    // One aggregate each: SQLite finds a lone min() or max() at the end of the tree.
    qint64 first = 0;
    qint64 last = -1;
    QSqlQuery range(mConnection);
    if (range.exec(QStringLiteral("select (select min(rowid) from %1), (select max(rowid) from %1)").arg(TextFormLayout::quoted(table)))
        && range.next() && !range.value(0).isNull()) {
        first = range.value(0).toLongLong();
        last = range.value(1).toLongLong();
    }
    return {first, last};
}

void DatabaseTextConverter::addSectionJobs(const QStringList& tables, const QHash<QString, TableSize>& sizes,
                                           SectionJobs& out) const
{
    // Every section but those of the settings (small, and the MiscSettings
    // one carries the place of the hash) is written by jobs of their own: a
    // large objects or sub-objects table by several, each over a range of
    // object indices.
    out.sections.resize(std::size_t(tables.size()));
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const QString& table = tables.at(i);
        SectionJobs::Section& section = out.sections[std::size_t(i)];
        if (TextFormLayout::settingsTables().contains(table))
            continue;
        QString base;
        uint line = 0;
        const bool objects = TextFormLayout::splitLineTable(table, &base, &line)
            && (base == QLatin1String("Objects") || base == QLatin1String("SubObjects"));
        const QList<int> bounds = objects ? partBounds(table, sizes.value(table).rows) : QList<int>();
        if (bounds.isEmpty()) {
            section.jobs.push_back(out.jobs.size());
            out.weights.push_back(sizes.value(table).lines);
            out.jobs.push_back([this, &table, &section](const QSqlDatabase& on) {
                // The text before it is never empty: the section starts a line of its own.
                IniWriter::appendSection(section.text, table);
                section.text.prepend('\n');
                const qsizetype bodyStart = section.text.size();
                exportTable(on, table, section.text);
                if (section.text.size() == bodyStart)
                    section.text.clear();
            });
            continue;
        }
        const bool subObjects = base == QLatin1String("SubObjects");
        section.parts.resize(std::size_t(bounds.size() + 1));
        for (qsizetype k = 0; k <= bounds.size(); ++k) {
            const QString statement = objectRowsStatement(table, subObjects, k == 0 ? -1 : bounds.at(k - 1),
                                                          k == bounds.size() ? -1 : bounds.at(k));
            section.jobs.push_back(out.jobs.size());
            out.weights.push_back(sizes.value(table).lines / (bounds.size() + 1));
            WrittenPart& part = section.parts[std::size_t(k)];
            out.jobs.push_back([this, &table, &part, statement, subObjects](const QSqlDatabase& on) {
                part.rows = writeRows(on, table, statement, objectKeyColumns(subObjects), objectRowPath(subObjects), part.text);
            });
        }
    }
}

void DatabaseTextConverter::writeSections(const QStringList& tables, SectionJobs& jobs)
{
    // The sections go into the text in their order as they are ready, and
    // into the hash, which covers every byte but its own value.
    Sha256 hash;
    qsizetype hashAt = -1;
    qsizetype hashed = 0;
    const auto hashUpTo = [&](qsizetype end) {
        if (hashAt >= hashed && hashAt < end) {
            hash.addData(QByteArrayView(mText.constData() + hashed, hashAt - hashed));
            hashed = hashAt + kHashPlaceholder.size();
        }
        if (end > hashed) {
            hash.addData(QByteArrayView(mText.constData() + hashed, end - hashed));
            hashed = end;
        }
    };
    {
        const std::size_t jobCount = jobs.jobs.size();
        // This thread takes the sections in order and hashes them meanwhile.
        SideBySideReads reads(mDatabase.data(), mConnection, std::move(jobs.jobs),
                              SideBySideReads::helpersFor(jobCount, kReadHelpers), jobs.weights, false);
        for (qsizetype i = 0; i < tables.size(); ++i) {
            const QString& table = tables.at(i);
            if (TextFormLayout::settingsTables().contains(table)) {
                appendSettingsSection(table, &hashAt);
            } else {
                SectionJobs::Section& section = jobs.sections[std::size_t(i)];
                for (const std::size_t job : section.jobs)
                    reads.waitFor(job);
                if (section.parts.empty())
                    mText += section.text;
                else
                    placeParts(table, section.parts);
                section = SectionJobs::Section();
            }
            hashUpTo(mText.size());
        }
    }
    mText += endLine();
    hashUpTo(mText.size());
    if (hashAt >= 0) {
        const QByteArray value = hash.hexResult().toLatin1();
        mText.replace(hashAt, value.size(), value);
    }
}

QList<DatabaseTextConverter::Normalization> DatabaseTextConverter::normalizations(const QStringList& tables) const
{
    QList<Normalization> result;
    for (const QString& table : tables) {
        if (table.startsWith(QLatin1String("sqlite_")))
            continue;
        Normalization normalization;
        normalization.table = table;
        for (const Column& column : tableColumns(table)) {
            const QString name = TextFormLayout::quoted(column.name);
            QString condition;
            QString replacement;
            if (column.type.contains(QLatin1String("integer"))) {
                condition = QStringLiteral("%1 is null or %1 = ''").arg(name);
                replacement = QStringLiteral("0");
            } else if (column.type.contains(QLatin1String("text"))) {
                condition = QStringLiteral("%1 is null").arg(name);
                replacement = QStringLiteral("''");
            } else {
                continue;
            }
            normalization.assignments << QStringLiteral("%1 = case when %2 then %3 else %1 end").arg(name, condition, replacement);
            normalization.conditions << QLatin1Char('(') + condition + QLatin1Char(')');
            normalization.single << QStringLiteral("update %1 set %2 = %3 where %4").arg(TextFormLayout::quoted(table), name, replacement, condition);
        }
        if (!normalization.conditions.isEmpty())
            result << normalization;
    }
    return result;
}

void DatabaseTextConverter::normalize(const Normalization& normalization, const QList<int>& columns)
{
    // One statement per table: the other columns of a changed row keep
    // their values.
    QStringList assignments;
    QStringList conditions;
    QStringList single;
    for (qsizetype c = 0; c < normalization.conditions.size(); ++c) {
        if (!columns.isEmpty() && !columns.contains(int(c)))
            continue;
        assignments << normalization.assignments.at(c);
        conditions << normalization.conditions.at(c);
        single << normalization.single.at(c);
    }
    if (assignments.isEmpty())
        return;
    QSqlQuery update(mConnection);
    if (update.exec(QStringLiteral("update %1 set %2 where %3")
                        .arg(TextFormLayout::quoted(normalization.table), assignments.join(QLatin1String(", ")),
                             conditions.join(QLatin1String(" or ")))))
        return;
    // A column that cannot take its value (a unique one) keeps the others from theirs.
    for (const QString& one : qAsConst(single)) {
        if (!update.exec(one))
            qDebug() << Q_FUNC_INFO << normalization.table << update.lastError().text();
    }
}

void DatabaseTextConverter::normalizeEmptyValues(const QStringList& tables)
{
    for (const Normalization& normalization : normalizations(tables))
        normalize(normalization);
}

void DatabaseTextConverter::loadStrings()
{
    mStrings.clear();
    QSqlQuery query(mConnection);
    query.setForwardOnly(true);
    // The texts as the file holds them: the driver's UTF-16 reading would
    // make U+FFFE and U+FFFF replacement characters.
    if (!query.exec(QStringLiteral("select id, cast(string as blob) from Strings")))
        return;
    while (query.next())
        mStrings.insert(query.value(0).toUInt(), QString::fromUtf8(query.value(1).toByteArray()));
}

QString DatabaseTextConverter::lookupString(uint id) const
{
    return mStrings.value(id);
}

void DatabaseTextConverter::exportSettingsTable(const QString& table, QByteArray& section)
{
    QList<QPair<QString, QString>> items;
    QSqlQuery query(mConnection);
    query.setForwardOnly(true);
    // Read as the file holds the texts (see loadStrings()).
    if (query.exec(QStringLiteral("select cast(item as blob), cast(value as blob) from %1").arg(TextFormLayout::quoted(table)))) {
        while (query.next()) {
            const QString item = QString::fromUtf8(query.value(0).toByteArray());
            if (item.isEmpty()) {
                qDebug() << Q_FUNC_INFO << "item without a name in" << table;
                continue;
            }
            items.append({item, fileValue(query.value(1)).toString()});
        }
    }
    const bool misc = table == QLatin1String("MiscSettings");
    if (misc) {
        // The hash goes in last, over the finished file.
        items.erase(std::remove_if(items.begin(), items.end(), [](const auto& item) { return item.first == TextFormLayout::kFileHash; }),
                    items.end());
        items.append({TextFormLayout::kFileHash, kHashPlaceholder});
    }
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& item : qAsConst(items)) {
        if (misc && item.first == TextFormLayout::kFileHash) {
            IniWriter::appendKey(section, item.first);
            section += '=';
            mHashOffset = section.size();
            IniWriter::appendTextValue(section, item.second);
            section += '\n';
        } else {
            IniWriter::appendText(section, item.first, item.second);
        }
    }
}

QHash<QString, DatabaseTextConverter::TableSize> DatabaseTextConverter::tableSizes(const QStringList& tables) const
{
    QHash<QString, TableSize> sizes;
    for (const QString& table : tables) {
        if (table.startsWith(QLatin1String("sqlite_")))
            continue;
        QSqlQuery count(mConnection);
        if (count.exec(QStringLiteral("select count(*) from %1").arg(TextFormLayout::quoted(table))) && count.next()) {
            TableSize& size = sizes[table];
            size.rows = count.value(0).toLongLong();
            size.lines = size.rows * qMax<qsizetype>(1, tableColumns(table).size());
        }
    }
    return sizes;
}

void DatabaseTextConverter::reserveText(const QHash<QString, TableSize>& sizes)
{
    // The Strings table has no section of its own.
    qint64 lines = 0;
    for (auto size = sizes.cbegin(); size != sizes.cend(); ++size) {
        if (size.key() != QLatin1String("Strings"))
            lines += size->lines;
    }
    mText.reserve(mText.size() + lines * kBytesPerLine + 4096);
}

void DatabaseTextConverter::appendSettingsSection(const QString& table, qsizetype* hashAt)
{
    // Without items the section is taken back.
    const qsizetype sectionStart = mText.size();
    IniWriter::appendSection(mText, table);
    const qsizetype bodyStart = mText.size();
    QByteArray section;
    exportSettingsTable(table, section);
    if (table == QLatin1String("MiscSettings") && mHashOffset >= 0 && !section.isEmpty())
        *hashAt = bodyStart + mHashOffset;
    mText += section;
    if (mText.size() == bodyStart)
        mText.truncate(sectionStart);
}

DatabaseTextConverter::WrittenRows DatabaseTextConverter::writeRows(const QSqlDatabase& on, const QString& table,
                                                                     const QString& statement,
                                                                     const QStringList& keyColumns, const RowPath& path,
                                                                     QByteArray& out) const
{
    WrittenRows written;
    TableRows rows(on, statement);
    if (!rows.ok())
        return written;
    const int columnCount = rows.columnCount();
    QStringList names;
    for (int c = 0; c < columnCount; ++c)
        names << rows.columnName(c);
    // Column names compare without case, as QSqlRecord::indexOf() does.
    const auto columnOf = [&names](const QString& name) {
        for (int c = 0; c < names.size(); ++c) {
            if (names.at(c).compare(name, Qt::CaseInsensitive) == 0)
                return c;
        }
        return -1;
    };
    QList<int> keys;
    for (const QString& key : keyColumns)
        keys << columnOf(key);

    // QSettings orders the keys of a row by column name.
    struct Cell
    {
        int index;
        QString name;
        QByteArray key;
        CellKind kind;
    };
    QList<Cell> cells;
    for (int c = 0; c < columnCount; ++c) {
        if (keys.contains(c))
            continue;
        Cell cell{c, names.at(c), QByteArray(), cellKind(table, names.at(c))};
        IniWriter::appendKey(cell.key, cell.name);
        cell.key += '=';
        cells.append(cell);
    }
    std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.name < b.name; });

    QByteArray prefix;
    char digits[24];
    while (rows.next()) {
        QString rowPath = path(rows, keys);
        prefix.truncate(0);
        IniWriter::appendKey(prefix, rowPath);
        prefix += '\\';
        const qsizetype rowStart = out.size();
        for (const Cell& cell : qAsConst(cells)) {
            out += prefix;
            out += cell.key;
            qint64 number = 0;
            QByteArrayView ascii;
            if (cell.kind == CellKind::Plain && rows.integerAt(cell.index, &number)) {
                const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
                out.append(digits, end - digits);
            } else if (cell.kind == CellKind::Plain && rows.nullAt(cell.index)) {
                // Written as an empty text.
            } else if (cell.kind == CellKind::Plain && rows.asciiAt(cell.index, &ascii)) {
                IniWriter::appendAsciiTextValue(out, ascii);
            } else if (cell.kind == CellKind::StringId && rows.integerAt(cell.index, &number)) {
                IniWriter::appendTextValue(out, lookupString(uint(number)));
            } else {
                const QVariant value = cellValue(cell.kind, rows.value(cell.index));
                if (value.metaType().id() == QMetaType::QByteArray)
                    IniWriter::appendBytesValue(out, value.toByteArray());
                else
                    IniWriter::appendTextValue(out, value.toString());
            }
            out += '\n';
        }
        if (written.inOrder && !written.rows.isEmpty() && !(written.rows.constLast().path < rowPath))
            written.inOrder = false;
        written.rows.append({std::move(rowPath), rowStart, out.size()});
    }
    return written;
}

void DatabaseTextConverter::exportRows(const QSqlDatabase& on, const QString& table, const QString& statement,
                                       const QStringList& keyColumns, const RowPath& path, QByteArray& out) const
{
    // The rows are written as they come; when their paths do not come in
    // order, they are put in order afterwards.
    const qsizetype regionStart = out.size();
    WrittenRows written = writeRows(on, table, statement, keyColumns, path, out);
    if (written.inOrder)
        return;
    // And the rows by their path ("/" sorts before every character of a path).
    std::sort(written.rows.begin(), written.rows.end(), [](const PlacedRow& a, const PlacedRow& b) { return a.path < b.path; });
    const QByteArray rows = out.mid(regionStart);
    out.truncate(regionStart);
    for (const PlacedRow& row : qAsConst(written.rows))
        out.append(rows.constData() + (row.start - regionStart), row.end - row.start);
}

QList<int> DatabaseTextConverter::partBounds(const QString& table, qint64 rows) const
{
    QList<int> bounds;
    const int parts = int(std::min<qint64>(kMostParts, rows / kRowsPerPart));
    QSqlQuery at(mConnection);
    for (int k = 1; k < parts; ++k) {
        // The object index of the first row of part k; all sub-objects of an
        // object stay in one part.
        if (!at.exec(QStringLiteral("select objectindex from %1 order by objectindex limit 1 offset %2")
                         .arg(TextFormLayout::quoted(table))
                         .arg(rows * k / parts))
            || !at.next())
            return QList<int>();
        const int bound = at.value(0).toInt();
        if (bounds.isEmpty() || bound > bounds.constLast())
            bounds << bound;
    }
    return bounds;
}

void DatabaseTextConverter::placeParts(const QString& table, std::vector<WrittenPart>& parts)
{
    // The rows of all parts in the order the one statement over the whole
    // table gives them; they are put in order of their paths exactly as
    // exportRows() does when they do not come in order.
    bool inOrder = true;
    const PlacedRow* last = nullptr;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        inOrder = inOrder && parts[k].rows.inOrder;
        for (const PlacedRow& row : qAsConst(parts[k].rows.rows)) {
            if (inOrder && last && !(last->path < row.path))
                inOrder = false;
            last = &row;
        }
    }
    const qsizetype sectionStart = mText.size();
    IniWriter::appendSection(mText, table);
    const qsizetype bodyStart = mText.size();
    if (inOrder) {
        for (WrittenPart& part : parts) {
            mText += part.text;
            part = WrittenPart();
        }
    } else {
        QList<std::pair<const PlacedRow*, const QByteArray*>> placed;
        for (const WrittenPart& part : parts) {
            for (const PlacedRow& row : part.rows.rows)
                placed.append({&row, &part.text});
        }
        std::sort(placed.begin(), placed.end(),
                  [](const auto& a, const auto& b) { return a.first->path < b.first->path; });
        for (const auto& row : qAsConst(placed))
            mText.append(row.second->constData() + row.first->start, row.first->end - row.first->start);
        for (WrittenPart& part : parts)
            part = WrittenPart();
    }
    if (mText.size() == bodyStart)
        mText.truncate(sectionStart);
}

QString DatabaseTextConverter::objectRowsStatement(const QString& table, bool subObjects, int first, int end)
{
    QStringList range;
    if (first >= 0)
        range << QStringLiteral("objectindex >= %1").arg(first);
    if (end >= 0)
        range << QStringLiteral("objectindex < %1").arg(end);
    return QStringLiteral("select * from %1%2 order by %3")
        .arg(TextFormLayout::quoted(table),
             range.isEmpty() ? QString() : QStringLiteral(" where ") + range.join(QLatin1String(" and ")),
             subObjects ? QStringLiteral("objectindex, subindex") : QStringLiteral("objectindex"));
}

DatabaseTextConverter::RowPath DatabaseTextConverter::objectRowPath(bool subObjects)
{
    if (subObjects) {
        return [](const TableRows& rows, const QList<int>& keys) {
            return QStringLiteral("0x%1/0x%2").arg(rows.uintAt(keys.at(0)), 0, 16).arg(rows.uintAt(keys.at(1)), 0, 16);
        };
    }
    return [](const TableRows& rows, const QList<int>& keys) {
        return QStringLiteral("0x%1").arg(rows.uintAt(keys.at(0)), 0, 16);
    };
}

void DatabaseTextConverter::exportTable(const QSqlDatabase& on, const QString& table, QByteArray& out) const
{
    QString base;
    uint line = 0;
    if (table == QLatin1String("Nodes")) {
        exportRows(on, table, QStringLiteral("select * from %1 order by nodeId").arg(TextFormLayout::quoted(table)),
                   {QStringLiteral("nodeId")},
                   [](const TableRows& rows, const QList<int>& keys) { return QString::number(rows.uintAt(keys.at(0))); },
                   out);
    } else if (!TextFormLayout::splitLineTable(table, &base, &line)) {
        int row = 0;
        exportRows(on, table, QStringLiteral("select * from %1 order by rowid").arg(TextFormLayout::quoted(table)), {},
                   [&row](const TableRows&, const QList<int>&) { return QString::number(++row); }, out);
    } else if (base == QLatin1String("Objects") || base == QLatin1String("SubObjects")) {
        const bool subObjects = base == QLatin1String("SubObjects");
        exportRows(on, table, objectRowsStatement(table, subObjects), objectKeyColumns(subObjects), objectRowPath(subObjects),
                   out);
    } else if (base == QLatin1String("UDSSettings")) {
        exportKeyedTable(on, table, out);
    } else {
        exportNumberedRows(on, table, TextFormLayout::numberedKeyColumns(base), out);
    }
}

DatabaseTextConverter::CellKind DatabaseTextConverter::cellKind(const QString& table, const QString& column)
{
    if (TextFormLayout::isStringIdColumn(table, column))
        return CellKind::StringId;
    if (column == QLatin1String("metadata")) {
        QString base = table;
        uint line = 0;
        TextFormLayout::splitLineTable(table, &base, &line);
        if (base == QLatin1String("Objects"))
            return CellKind::ObjectMetadata;
        if (base == QLatin1String("SubObjects"))
            return CellKind::SubObjectMetadata;
    }
    return CellKind::Plain;
}

QVariant DatabaseTextConverter::cellValue(CellKind kind, const QVariant& value) const
{
    switch (kind) {
    case CellKind::StringId:
        return lookupString(value.toUInt());
    case CellKind::ObjectMetadata: {
        // Only a blob with entries is kept; anything else reads as "no metadata".
        QMap<QString, QString> map;
        ObjectDataBase::decodeMetaData(value, map);
        return map.isEmpty() ? QByteArray("0") : value.toByteArray();
    }
    case CellKind::SubObjectMetadata: {
        const QByteArray blob = value.toByteArray();
        return blob.isEmpty() ? QByteArray("0") : blob;
    }
    case CellKind::Plain:
        break;
    }
    return fileValue(value);
}

void DatabaseTextConverter::exportNumberedRows(const QSqlDatabase& on, const QString& table,
                                               const QStringList& keyColumns, QByteArray& section) const
{
    const QList<Column> columns = tableColumns(table);
    bool hasDirection = false;
    for (const Column& column : columns)
        hasDirection = hasDirection || column.name == QLatin1String("direction");

    QStringList order;
    for (const QString& key : keyColumns)
        order << TextFormLayout::quoted(key);
    if (hasDirection)
        order << QStringLiteral("direction");
    order << QStringLiteral("rowid");

    const QString statement =
        QStringLiteral("select * from %1 order by %2").arg(TextFormLayout::quoted(table), order.join(QLatin1Char(',')));
    QSet<QString> usedPaths;
    int directionIndex = -2;
    exportRows(
        on, table, statement, keyColumns,
        [&](const TableRows& rows, const QList<int>& keys) {
            if (directionIndex == -2) {
                directionIndex = -1;
                for (int c = 0; c < rows.columnCount() && directionIndex < 0; ++c) {
                    if (rows.columnName(c).compare(QLatin1String("direction"), Qt::CaseInsensitive) == 0)
                        directionIndex = c;
                }
            }
            QStringList parts;
            for (int k : keys)
                parts << QString::number(rows.longAt(k));
            QString path = parts.join(QLatin1Char('/'));
            if (usedPaths.contains(path)) {
                // The same number once more (the other direction): the last
                // level gets the direction as a suffix.
                const QString direction = directionIndex >= 0 ? QString::number(rows.longAt(directionIndex))
                                                              : QStringLiteral("0");
                QString candidate = path + QLatin1Char('_') + direction;
                for (int n = 2; usedPaths.contains(candidate); ++n)
                    candidate = path + QLatin1Char('_') + direction + QLatin1Char('_') + QString::number(n);
                path = candidate;
            }
            usedPaths.insert(path);
            return path;
        },
        section);
}

void DatabaseTextConverter::exportKeyedTable(const QSqlDatabase& on, const QString& table, QByteArray& section) const
{
    QString uniqueColumn;
    {
        QSqlQuery query(on);
        query.prepare(QStringLiteral("select name from pragma_index_list(?) where \"unique\" = 1 order by seq"));
        query.addBindValue(table);
        QStringList indexes;
        if (query.exec()) {
            while (query.next())
                indexes << query.value(0).toString();
        }
        // SQLite lists the newest index first; the first unique constraint
        // of the table is the last one in that list.
        if (!indexes.isEmpty()) {
            QSqlQuery info(on);
            info.prepare(QStringLiteral("select name from pragma_index_info(?) order by seqno"));
            info.addBindValue(indexes.last());
            if (info.exec() && info.next())
                uniqueColumn = info.value(0).toString();
        }
    }
    if (uniqueColumn.isEmpty()) {
        qDebug() << Q_FUNC_INFO << "no unique column in" << table;
        return;
    }

    exportRows(on, table, QStringLiteral("select * from %1 order by %2").arg(TextFormLayout::quoted(table), TextFormLayout::quoted(uniqueColumn)),
               {uniqueColumn},
               [&uniqueColumn](const TableRows& rows, const QList<int>& keys) {
                   return uniqueColumn + QLatin1Char('/') + rows.value(keys.at(0)).toString();
               },
               section);
}
