#include "databasetextconverter.h"

#include "batchinsert.h"
#include "iniwriter.h"
#include "objectdatabase.h"
#include "sha256.h"
#include "sidebysidereads.h"
#include "sqlitestatement.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

namespace {

const QString kFileHash = QStringLiteral("FileHash");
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

const QStringList& settingsTables()
{
    static const QStringList tables = {QStringLiteral("DescriptionSettings"), QStringLiteral("EnergyBusSettings"),
                                       QStringLiteral("GeneralSettings"), QStringLiteral("J1939Settings"),
                                       QStringLiteral("MiscSettings")};
    return tables;
}

// A per-line table: base name and line number.
bool splitLineTable(const QString& table, QString* base, uint* line)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(Objects|SubObjects|PGNs|SPNs|CANIDs|DataElements|UDSSettings)(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(table);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    const uint number = match.captured(2).toUInt(&ok, 10);
    if (!ok || number > 255)
        return false;
    *base = match.captured(1);
    *line = number;
    return true;
}

QStringList numberedKeyColumns(const QString& base)
{
    if (base == QLatin1String("PGNs"))
        return {QStringLiteral("number")};
    if (base == QLatin1String("SPNs"))
        return {QStringLiteral("pgnnumber"), QStringLiteral("spnnumber")};
    if (base == QLatin1String("CANIDs"))
        return {QStringLiteral("id")};
    if (base == QLatin1String("DataElements"))
        return {QStringLiteral("canid"), QStringLiteral("number")};
    return {};
}

// Columns that hold an id of the Strings table, by table (base) name.
bool isStringIdColumn(const QString& table, const QString& column)
{
    QString base = table;
    uint line = 0;
    splitLineTable(table, &base, &line);
    if (base == QLatin1String("Objects"))
        return column == QLatin1String("name") || column == QLatin1String("description")
            || column == QLatin1String("device_class");
    if (base == QLatin1String("SubObjects"))
        return column == QLatin1String("name") || column == QLatin1String("description")
            || column == QLatin1String("denotation");
    if (base == QLatin1String("PGNs") || base == QLatin1String("SPNs") || base == QLatin1String("CANIDs")
        || base == QLatin1String("DataElements"))
        return column == QLatin1String("name") || column == QLatin1String("desc");
    if (base == QLatin1String("Signals"))
        return column == QLatin1String("name");
    return false;
}

QString quoted(const QString& identifier)
{
    QString text = identifier;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A column value as the file stores it: blobs as byte arrays, all else as text.
QVariant fileValue(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QByteArray)
        return value.toByteArray();
    return QVariant(value.isNull() ? QStringLiteral("") : value.toString());
}

// The number in front of a "_<direction>" suffix of a row group.
QString rowNumber(const QString& group)
{
    const int cut = group.indexOf(QLatin1Char('_'));
    return cut < 0 ? group : group.left(cut);
}

// "0x" and hexadecimal digits, or decimal.
bool parseIndex(const QString& text, uint maximum)
{
    bool ok = false;
    const uint number = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toUInt(&ok, 16)
                                                                                  : text.toUInt(&ok, 10);
    return ok && number <= maximum;
}

// Decimal digits with an optional "-" (leading zeros too, at most 18
// digits): read as QString::toLongLong() reads them.
bool decimalNumber(QByteArrayView text, qint64* value)
{
    qsizetype i = !text.isEmpty() && text.at(0) == '-' ? 1 : 0;
    const qsizetype digits = text.size() - i;
    if (digits < 1 || digits > 18)
        return false;
    qint64 number = 0;
    for (; i < text.size(); ++i) {
        const char ch = text.at(i);
        if (ch < '0' || ch > '9')
            return false;
        number = number * 10 + (ch - '0');
    }
    *value = text.at(0) == '-' ? -number : number;
    return true;
}

// A text that SQLite's integer affinity stores as the integer of its digits
// and QString::toLongLong() reads as the same number: "0", or decimal digits
// without a leading zero, with an optional "-" (at most 18 digits).
bool canonicalInteger(QByteArrayView text, qint64* value)
{
    const qsizetype i = !text.isEmpty() && text.at(0) == '-' ? 1 : 0;
    if (text.size() > i && text.at(i) == '0' && (text.size() - i > 1 || i > 0))
        return false;
    return decimalNumber(text, value);
}

// "0x" (or "0X") and up to 8 hexadecimal digits, or up to 9 decimal digits,
// at most `maximum`: an index as parseIndex() reads it. False for anything
// else, which parseIndex() may still read.
bool plainIndex(QByteArrayView text, uint maximum, uint* value)
{
    uint number = 0;
    if (text.size() > 2 && text.at(0) == '0' && (text.at(1) == 'x' || text.at(1) == 'X')) {
        if (text.size() > 10)
            return false;
        for (qsizetype i = 2; i < text.size(); ++i) {
            const char ch = text.at(i);
            int digit = -1;
            if (ch >= '0' && ch <= '9')
                digit = ch - '0';
            else if (ch >= 'a' && ch <= 'f')
                digit = ch - 'a' + 10;
            else if (ch >= 'A' && ch <= 'F')
                digit = ch - 'A' + 10;
            if (digit < 0)
                return false;
            number = number * 16 + uint(digit);
        }
    } else {
        if (text.isEmpty() || text.size() > 9)
            return false;
        for (const char ch : text) {
            if (ch < '0' || ch > '9')
                return false;
            number = number * 10 + uint(ch - '0');
        }
    }
    if (number > maximum)
        return false;
    *value = number;
    return true;
}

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
                info.isString = isStringIdColumn(mTable, column.first);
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

DatabaseTextConverter::DatabaseTextConverter(QObject* parent)
    : QObject(parent)
{
}

DatabaseTextConverter::~DatabaseTextConverter()
{
    mInserts.clear();
    mLastInsert.reset();
    mDirectInserts.clear();
    mDatabase.clear();
    mConnection = QSqlDatabase();
}

void DatabaseTextConverter::setDataBase(ObjectDataBase* database)
{
    mDatabase = database;
}

void DatabaseTextConverter::setSqlDatabase(QSqlDatabase connection)
{
    mConnection = connection;
}

void DatabaseTextConverter::setInput(const QByteArray& text, const QString& name)
{
    mText = text;
    mInputName = name;
}

const QByteArray& DatabaseTextConverter::headerLine()
{
    static const QByteArray line("; Project text. A complete file ends with the line \"; End of project text\".\n");
    return line;
}

const QByteArray& DatabaseTextConverter::endLine()
{
    static const QByteArray line("; End of project text\n");
    return line;
}

QString DatabaseTextConverter::contentHash(const QByteArray& content, qsizetype start, qsizetype length)
{
    start = qBound<qsizetype>(0, start, content.size());
    length = qBound<qsizetype>(0, length, content.size() - start);
    Sha256 hash;
    hash.addData(QByteArrayView(content.constData(), start));
    hash.addData(QByteArrayView(content.constData() + start + length, content.size() - start - length));
    return hash.hexResult();
}

// ---- writer -------------------------------------------------------------------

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
        if (settingsTables().contains(table)) {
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
            const QString search = QStringLiteral("select %1 from %2").arg(any.join(QLatin1Char(',')), quoted(normalization.table));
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
    if (range.exec(QStringLiteral("select (select min(rowid) from %1), (select max(rowid) from %1)").arg(quoted(table)))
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
        if (settingsTables().contains(table))
            continue;
        QString base;
        uint line = 0;
        const bool objects = splitLineTable(table, &base, &line)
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
            if (settingsTables().contains(table)) {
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

QList<DatabaseTextConverter::Column> DatabaseTextConverter::tableColumns(const QString& table) const
{
    const auto cached = mColumnCache.constFind(table);
    if (cached != mColumnCache.constEnd())
        return *cached;
    QList<Column> columns;
    QSqlQuery query(mConnection);
    query.prepare(QStringLiteral("select name, type from pragma_table_info(?) order by cid"));
    query.addBindValue(table);
    if (query.exec()) {
        while (query.next())
            columns.append({query.value(0).toString(), query.value(1).toString().toLower()});
    }
    mColumnCache.insert(table, columns);
    return columns;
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
            const QString name = quoted(column.name);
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
            normalization.single << QStringLiteral("update %1 set %2 = %3 where %4").arg(quoted(table), name, replacement, condition);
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
                        .arg(quoted(normalization.table), assignments.join(QLatin1String(", ")),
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
    if (query.exec(QStringLiteral("select cast(item as blob), cast(value as blob) from %1").arg(quoted(table)))) {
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
        items.erase(std::remove_if(items.begin(), items.end(), [](const auto& item) { return item.first == kFileHash; }),
                    items.end());
        items.append({kFileHash, kHashPlaceholder});
    }
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& item : qAsConst(items)) {
        if (misc && item.first == kFileHash) {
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
        if (count.exec(QStringLiteral("select count(*) from %1").arg(quoted(table))) && count.next()) {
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
                         .arg(quoted(table))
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
        .arg(quoted(table),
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
        exportRows(on, table, QStringLiteral("select * from %1 order by nodeId").arg(quoted(table)),
                   {QStringLiteral("nodeId")},
                   [](const TableRows& rows, const QList<int>& keys) { return QString::number(rows.uintAt(keys.at(0))); },
                   out);
    } else if (!splitLineTable(table, &base, &line)) {
        int row = 0;
        exportRows(on, table, QStringLiteral("select * from %1 order by rowid").arg(quoted(table)), {},
                   [&row](const TableRows&, const QList<int>&) { return QString::number(++row); }, out);
    } else if (base == QLatin1String("Objects") || base == QLatin1String("SubObjects")) {
        const bool subObjects = base == QLatin1String("SubObjects");
        exportRows(on, table, objectRowsStatement(table, subObjects), objectKeyColumns(subObjects), objectRowPath(subObjects),
                   out);
    } else if (base == QLatin1String("UDSSettings")) {
        exportKeyedTable(on, table, out);
    } else {
        exportNumberedRows(on, table, numberedKeyColumns(base), out);
    }
}

DatabaseTextConverter::CellKind DatabaseTextConverter::cellKind(const QString& table, const QString& column)
{
    if (isStringIdColumn(table, column))
        return CellKind::StringId;
    if (column == QLatin1String("metadata")) {
        QString base = table;
        uint line = 0;
        splitLineTable(table, &base, &line);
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
        order << quoted(key);
    if (hasDirection)
        order << QStringLiteral("direction");
    order << QStringLiteral("rowid");

    const QString statement =
        QStringLiteral("select * from %1 order by %2").arg(quoted(table), order.join(QLatin1Char(',')));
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

    exportRows(on, table, QStringLiteral("select * from %1 order by %2").arg(quoted(table), quoted(uniqueColumn)),
               {uniqueColumn},
               [&uniqueColumn](const TableRows& rows, const QList<int>& keys) {
                   return uniqueColumn + QLatin1Char('/') + rows.value(keys.at(0)).toString();
               },
               section);
}

// ---- reader -------------------------------------------------------------------

void DatabaseTextConverter::failAt(const IniReader::Entry* entry, const QString& text)
{
    if (!mError.isEmpty())
        return;
    if (entry)
        mError = tr("Line %1 of %2: %3").arg(mReader.lineAt(entry->keyStart)).arg(mInputName, text);
    else
        mError = tr("%1: %2").arg(mInputName, text);
}

bool DatabaseTextConverter::checkStructure()
{
    // A file of this writer announces its last line in its first.
    const QByteArray body = mText.startsWith("\xef\xbb\xbf") ? mText.mid(3) : mText;
    const QByteArray last = endLine().chopped(1);
    if (body.startsWith(headerLine().chopped(1)) && !body.endsWith(endLine())
        && !body.endsWith(last + QByteArrayLiteral("\r\n")) && !body.endsWith(last)) {
        failAt(nullptr, tr("the file ends before its last line; it was cut short."));
        return false;
    }
    if (!mReader.parse(mText)) {
        mError = tr("Line %1 of %2 is neither a section, a key nor a comment: the file is not a project text.")
                     .arg(mReader.lineAt(mReader.errorOffset()))
                     .arg(mInputName);
        return false;
    }

    bool known = false;
    for (const IniReader::Section& section : mReader.sections()) {
        QString base;
        uint line = 0;
        if (section.name.isEmpty())
            continue;
        known = known || settingsTables().contains(section.name) || section.name == QLatin1String("Nodes")
            || splitLineTable(section.name, &base, &line) || mTables.contains(section.name);
    }
    if (!known) {
        failAt(nullptr, tr("the file holds none of the tables of a project."));
        return false;
    }
    for (const QString& required : {QStringLiteral("GeneralSettings"), QStringLiteral("MiscSettings")}) {
        const IniReader::Section* section = mReader.section(required);
        if (!section || section->entries.isEmpty()) {
            failAt(nullptr, tr("the file lacks the table %1 that every project holds.").arg(required));
            return false;
        }
    }
    return true;
}

bool DatabaseTextConverter::convertTextToSql()
{
    mError.clear();
    mHashMatches = false;
    mStringsCached = false;
    if (!mDatabase) {
        mError = tr("No project database to read into.");
        return false;
    }
    loadTableNames();
    if (!checkStructure())
        return false;

    // The file's hash is taken on a thread of its own beside the import.
    std::future<bool> hashMatches;
    if (const IniReader::Section* misc = mReader.section(QStringLiteral("MiscSettings"))) {
        const IniReader::Entry* stored = nullptr;
        for (const IniReader::Entry& entry : misc->entries) {
            if (mReader.key(entry) == kFileHash)
                stored = &entry;
        }
        if (stored) {
            const QByteArray text = mText;
            const qsizetype start = stored->valueStart;
            const qsizetype length = stored->valueLength;
            hashMatches = std::async(std::launch::async, [text, start, length]() {
                return text.mid(start, length) == contentHash(text, start, length).toLatin1();
            });
        }
    }
    const auto takeHash = qScopeGuard([this, &hashMatches]() {
        if (hashMatches.valid())
            mHashMatches = hashMatches.get();
    });

    // The rows of the large tables are made from here on, beside the import.
    startRows();
    const auto rowsDone = qScopeGuard([this]() { finishRows(); });

    // Lines first: adding a line creates its tables and its default
    // settings, which the groups below fill or replace.
    importNodes();
    loadTableNames();

    for (const IniReader::Section& section : mReader.sections()) {
        if (failed())
            break;
        const QString& group = section.name;
        QString base;
        uint line = 0;
        if (group.isEmpty() || group == QLatin1String("Nodes")) {
            continue;
        } else if (settingsTables().contains(group)) {
            importSettingsGroup(section);
        } else if (splitLineTable(group, &base, &line)) {
            if (!mTables.contains(group))
                continue;
            takeRows(section);
            if (base == QLatin1String("Objects"))
                importObjects(section);
            else if (base == QLatin1String("SubObjects"))
                importSubObjects(section);
            else if (base == QLatin1String("UDSSettings"))
                importUDSSettings(section);
            else
                importNumberedRows(section, numberedKeyColumns(base));
        } else if (mTables.contains(group) && group != QLatin1String("Strings")) {
            takeRows(section);
            importGenericTable(section);
        } else {
            qDebug() << "unhandled group" << group;
        }
    }
    mColumnCache.clear();
    mInserts.clear();
    mLastInsert.reset();
    mDirectInserts.clear();
    mRows.clear();
    mPlainRows.clear();
    mTextIds.clear();
    return !failed();
}

const QList<DatabaseTextConverter::Row>& DatabaseTextConverter::rowsOf(const IniReader::Section& section,
                                                                      int depth) const
{
    const QString cacheKey = section.name + QLatin1Char('#') + QString::number(depth);
    const auto cached = mRows.constFind(cacheKey);
    if (cached != mRows.constEnd())
        return *cached;
    return *mRows.insert(cacheKey, buildRows(section, depth));
}

QList<DatabaseTextConverter::Row> DatabaseTextConverter::buildRows(const IniReader::Section& section, int depth) const
{
    QList<Row> rows;
    // The path of each row as read ("/" between the levels, UTF-8). While
    // new paths come in ascending order (as the writer writes them), a path
    // is new without looking; the first one out of order makes the index of
    // the rows by path, which is used from then on.
    QList<QByteArray> canonicalPaths;
    QHash<QByteArray, int> index;
    bool indexed = false;
    // Column names repeat in the same order from row to row: each distinct
    // spelling is decoded once and found again from where the last one was.
    QList<QPair<QByteArray, QString>> columnNames;
    qsizetype nextName = 0;
    auto columnName = [&](QByteArrayView name) -> qsizetype {
        for (qsizetype n = 0; n < columnNames.size(); ++n) {
            const qsizetype at = (nextName + n) % columnNames.size();
            if (columnNames.at(at).first == name) {
                nextName = at + 1;
                return at;
            }
        }
        columnNames.append({name.toByteArray(), QString::fromLatin1(name)});
        nextName = columnNames.size();
        return columnNames.size() - 1;
    };
    // Of each row, the plain column names it has among the first 63 by
    // their number above, and in the top bit whether it has a decoded one;
    // other names are compared by text.
    QList<quint64> namesOfRow;
    constexpr quint64 decodedName = quint64(1) << 63;
    QByteArray previous;
    bool previousPlain = false;
    int previousRow = -1;
    for (const IniReader::Entry& entry : section.entries) {
        const QByteArrayView raw = mReader.rawKey(entry);
        // Plain: nothing to decode, "\\" between the levels.
        bool plain = true;
        int levels = 0;
        qsizetype cut = -1;
        for (qsizetype i = 0; i < raw.size() && plain; ++i) {
            const char ch = raw.at(i);
            if (ch == '\\') {
                ++levels;
                cut = i;
            } else if (ch == '%' || ch == '/' || uchar(ch) >= 0x80) {
                plain = false;
            }
        }
        QString column;
        qsizetype name = -1;
        QByteArrayView path;
        QString key;
        QByteArray decodedPath;
        if (plain) {
            if (levels != depth)
                continue;
            path = raw.first(cut);
            name = columnName(raw.sliced(cut + 1));
            column = columnNames.at(name).second;
        } else {
            key = mReader.key(entry);
            const qsizetype keyCut = key.lastIndexOf(QLatin1Char('/'));
            if (keyCut < 0 || key.count(QLatin1Char('/')) != depth)
                continue;
            decodedPath = key.left(keyCut).toUtf8();
            path = decodedPath;
            column = key.mid(keyCut + 1);
        }

        int at = -1;
        if (previousRow >= 0 && plain == previousPlain && path == previous) {
            at = previousRow;
        } else {
            QByteArray canonical = plain ? path.toByteArray().replace('\\', '/') : decodedPath;
            if (!indexed && !canonicalPaths.isEmpty() && !(canonicalPaths.constLast() < canonical)) {
                index.reserve(canonicalPaths.size() * 2);
                for (int r = 0; r < canonicalPaths.size(); ++r)
                    index.insert(canonicalPaths.at(r), r);
                indexed = true;
            }
            const auto found = indexed ? index.constFind(canonical) : index.constEnd();
            if (found != index.constEnd()) {
                at = *found;
            } else {
                Row row;
                row.path = QString::fromUtf8(canonical).split(QLatin1Char('/'));
                row.first = &entry;
                if (!rows.isEmpty())
                    row.columns.reserve(rows.constLast().columns.size());
                rows.append(row);
                namesOfRow.append(0);
                at = int(rows.size() - 1);
                if (indexed)
                    index.insert(canonical, at);
                else
                    canonicalPaths.append(canonical);
            }
            previous = path.toByteArray();
            previousPlain = plain;
            previousRow = at;
        }
        Row& row = rows[at];
        quint64& names = namesOfRow[at];
        // A key given twice: the later value counts, as in QSettings.
        if (name >= 0 && name < 63 && !(names & (decodedName | (quint64(1) << name)))) {
            names |= quint64(1) << name;
            row.columns.append({column, &entry});
            continue;
        }
        if (name < 0)
            names |= decodedName;
        auto same = std::find_if(row.columns.begin(), row.columns.end(),
                                 [&column](const auto& c) { return c.first == column; });
        if (same != row.columns.end())
            same->second = &entry;
        else
            row.columns.append({column, &entry});
    }
    return rows;
}

bool DatabaseTextConverter::buildPlainRows(const IniReader::Section& section, int depth, PlainRows& out) const
{
    out = PlainRows();
    out.rows.reserve(std::size_t(section.entries.size() / 8 + 1));
    out.cells.reserve(std::size_t(section.entries.size()));
    // As in buildRows: each distinct spelling of a column once (as its
    // first bytes in the text), found again from where the last one was;
    // the names of a row among the first 64 by a bit, the others by a
    // search of the row.
    std::vector<QByteArrayView> names;
    std::size_t nextName = 0;
    quint64 namesOfRow = 0;
    // The number of a name seen before (names.size() for a new one).
    const auto knownName = [&names, &nextName](const char* name, qsizetype size) {
        for (std::size_t n = 0; n < names.size(); ++n) {
            const std::size_t at = (nextName + n) % names.size();
            if (names[at].size() == size && std::memcmp(names[at].data(), name, std::size_t(size)) == 0)
                return at;
        }
        return names.size();
    };
    // Counts the levels of a key part; false for one with something to decode.
    const auto plainLevels = [](const char* raw, qsizetype size, int* levels, qsizetype* cut) {
        for (qsizetype i = 0; i < size; ++i) {
            const char ch = raw[i];
            if (ch == '\\') {
                ++*levels;
                *cut = i;
            } else if (ch == '%' || ch == '/' || uchar(ch) >= 0x80) {
                return false;
            }
        }
        return true;
    };
    const char* data = mReader.data().data();
    for (qsizetype e = 0; e < section.entries.size(); ++e) {
        const IniReader::Entry& entry = section.entries.at(e);
        const char* raw = data + entry.keyStart;
        const qsizetype size = entry.keyLength;
        // Mostly the row before goes on: its path, then a known name.
        const QByteArrayView last = out.rows.empty() ? QByteArrayView() : out.rows.back().path;
        const bool sameRow = !out.rows.empty() && size > last.size() && raw[last.size()] == '\\'
            && std::memcmp(raw, last.data(), std::size_t(last.size())) == 0;
        const char* name = sameRow ? raw + last.size() + 1 : nullptr;
        qsizetype nameSize = sameRow ? size - last.size() - 1 : 0;
        std::size_t id = sameRow ? knownName(name, nameSize) : names.size();
        if (id == names.size()) {
            int levels = 0;
            qsizetype cut = -1;
            if (!plainLevels(raw, size, &levels, &cut))
                return false;
            if (levels != depth)
                continue;
            const QByteArrayView path(raw, cut);
            name = raw + cut + 1;
            nameSize = size - cut - 1;
            if (!sameRow) {
                // Each new path after the one before, '\\' taken as '/'.
                if (!out.rows.empty()) {
                    const qsizetype common = std::min(last.size(), path.size());
                    qsizetype i = 0;
                    while (i < common && last.at(i) == path.at(i))
                        ++i;
                    const auto canonical = [](char ch) { return uchar(ch == '\\' ? '/' : ch); };
                    if (i < common ? canonical(last.at(i)) > canonical(path.at(i)) : last.size() >= path.size())
                        return false;
                }
                PlainRows::Row row;
                row.path = path;
                row.first = int(e);
                row.begin = row.end = int(out.cells.size());
                out.rows.push_back(row);
                namesOfRow = 0;
            }
            id = knownName(name, nameSize);
            if (id == names.size())
                names.push_back(QByteArrayView(name, nameSize));
        }
        nextName = id + 1;
        PlainRows::Row& row = out.rows.back();
        // A key given twice: the later value counts, in the place of the first.
        bool again = false;
        if (id < 64) {
            again = namesOfRow & (quint64(1) << id);
            namesOfRow |= quint64(1) << id;
        } else {
            again = std::any_of(out.cells.cbegin() + row.begin, out.cells.cend(),
                                [id](const PlainRows::Cell& cell) { return cell.name == int(id); });
        }
        if (again) {
            for (auto cell = out.cells.begin() + row.begin; cell != out.cells.end(); ++cell) {
                if (cell->name == int(id))
                    cell->entry = int(e);
            }
            continue;
        }
        out.cells.push_back({int(id), int(e)});
        row.end = int(out.cells.size());
    }
    out.names.reserve(qsizetype(names.size()));
    for (const QByteArrayView name : names)
        out.names.append(name.toByteArray());
    return true;
}

bool DatabaseTextConverter::takesPlainRows(const QString& section)
{
    QString base;
    uint line = 0;
    if (!splitLineTable(section, &base, &line))
        return false;
    return base == QLatin1String("Objects") || base == QLatin1String("SubObjects")
        || !numberedKeyColumns(base).isEmpty();
}

const DatabaseTextConverter::PlainRows* DatabaseTextConverter::plainRowsOf(const IniReader::Section& section) const
{
    const auto found = mPlainRows.constFind(section.name);
    return found == mPlainRows.constEnd() ? nullptr : found->get();
}

DatabaseTextConverter::RowTexts DatabaseTextConverter::plainRowTexts(const IniReader::Section& section,
                                                                     const PlainRows& rows) const
{
    RowTexts texts;
    std::vector<char> isString(std::size_t(rows.names.size()));
    bool any = false;
    for (qsizetype n = 0; n < rows.names.size(); ++n) {
        isString[std::size_t(n)] = isStringIdColumn(section.name, QString::fromLatin1(rows.names.at(n)));
        any = any || isString[std::size_t(n)];
    }
    if (!any)
        return texts;
    // As stringTexts(): a text equal to one before (an empty and a null one
    // too) is left out.
    std::unordered_map<std::string_view, bool> seen;
    QSet<QString> seenOther;
    for (const PlainRows::Cell& cell : rows.cells) {
        if (!isString[std::size_t(cell.name)])
            continue;
        const IniReader::Entry& entry = section.entries.at(cell.entry);
        QByteArrayView ascii;
        if (mReader.asciiText(entry, &ascii)) {
            if (!seen.emplace(std::string_view(ascii.data(), size_t(ascii.size())), true).second)
                continue;
            QString text = QString::fromLatin1(ascii);
            if (seenOther.contains(text))
                continue;
            texts.ascii.push_back({ascii, texts.texts.size()});
            texts.texts.append(std::move(text));
            continue;
        }
        QString text = mReader.valueText(entry);
        if (seenOther.contains(text))
            continue;
        bool known = false;
        if (!text.isNull() && std::all_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.unicode() < 0x80; })) {
            const QByteArray bytes = text.toLatin1();
            known = seen.count(std::string_view(bytes.constData(), size_t(bytes.size()))) > 0;
        } else if (text.isEmpty()) {
            known = seen.count(std::string_view()) > 0;
        }
        if (known)
            continue;
        texts.hasNull = texts.hasNull || text.isNull();
        seenOther.insert(text);
        texts.texts.append(std::move(text));
    }
    return texts;
}

int DatabaseTextConverter::textId(QByteArrayView ascii) const
{
    const auto found = mTextIds.find(std::string_view(ascii.data(), size_t(ascii.size())));
    if (found != mTextIds.end())
        return found->second;
    return mDatabase->getStringId(QString::fromLatin1(ascii));
}

int DatabaseTextConverter::rowDepth(const QString& section)
{
    QString base;
    uint line = 0;
    if (!splitLineTable(section, &base, &line))
        return 1;
    return base == QLatin1String("SubObjects") || base == QLatin1String("SPNs") || base == QLatin1String("DataElements")
            || base == QLatin1String("UDSSettings")
        ? 2
        : 1;
}

QStringList DatabaseTextConverter::stringTexts(const QString& table, const QList<Row>& rows) const
{
    // The columns come in the same order from row to row, their names
    // mostly as one shared text: the search starts after the last found.
    QList<QPair<QString, bool>> stringColumns;
    qsizetype nextColumn = 0;
    const auto isString = [&](const QString& name) {
        for (qsizetype n = 0; n < stringColumns.size(); ++n) {
            const qsizetype at = (nextColumn + n) % stringColumns.size();
            const QPair<QString, bool>& known = stringColumns.at(at);
            if (known.first.isSharedWith(name) || known.first == name) {
                nextColumn = at + 1;
                return known.second;
            }
        }
        stringColumns.append({name, isStringIdColumn(table, name)});
        nextColumn = stringColumns.size();
        return stringColumns.constLast().second;
    };
    QStringList texts;
    QSet<QString> seen;
    for (const Row& row : rows) {
        for (const auto& column : row.columns) {
            if (!isString(column.first))
                continue;
            QString text = mReader.valueText(*column.second);
            if (!seen.contains(text)) {
                seen.insert(text);
                texts.append(std::move(text));
            }
        }
    }
    return texts;
}

void DatabaseTextConverter::makeRows(SectionRows& part) const
{
    const QString& name = part.section->name;
    if (part.plainWanted) {
        auto plain = std::make_shared<PlainRows>();
        if (buildPlainRows(*part.section, rowDepth(name), *plain)) {
            part.plainTexts = plainRowTexts(*part.section, *plain);
            part.plain = std::move(plain);
            return;
        }
    }
    part.rows = buildRows(*part.section, rowDepth(name));
    part.texts = stringTexts(name, part.rows);
}

void DatabaseTextConverter::startRows()
{
    constexpr qsizetype kThreadedEntries = 20000;
    int helpers = std::max(0, QThread::idealThreadCount() - 1);
    // Plain rows are written through direct statements only.
    const bool direct = SqliteStatement::available(mConnection);
    for (const IniReader::Section& section : mReader.sections()) {
        // The tables of the project and of its lines, which the lines
        // create (their rows are taken once the table is there).
        QString base;
        uint line = 0;
        if (section.name == QLatin1String("Nodes")
            || (!mTables.contains(section.name) && !splitLineTable(section.name, &base, &line)))
            continue;
        auto part = std::make_unique<SectionRows>();
        part->section = &section;
        part->plainWanted = direct && takesPlainRows(section.name);
        part->cacheKey = section.name + QLatin1Char('#') + QString::number(rowDepth(section.name));
        if (section.entries.size() >= kThreadedEntries && helpers > 0) {
            --helpers;
            SectionRows* ahead = part.get();
            part->ahead = std::async(std::launch::async, [this, ahead]() { makeRows(*ahead); });
        }
        mSectionRowsByName.insert(section.name, part.get());
        mSectionRows.push_back(std::move(part));
    }
}

void DatabaseTextConverter::finishRows()
{
    for (const auto& part : mSectionRows) {
        if (part->ahead.valid())
            part->ahead.wait();
    }
    mSectionRowsByName.clear();
    mSectionRows.clear();
}

void DatabaseTextConverter::takeRows(const IniReader::Section& section)
{
    SectionRows* part = mSectionRowsByName.value(section.name);
    if (!part)
        return;
    mSectionRowsByName.remove(section.name);
    QStringList texts;
    std::vector<std::pair<QByteArrayView, qsizetype>> asciiTexts;
    bool hasNull = false;
    if (part->ahead.valid())
        part->ahead.get();
    else
        makeRows(*part);
    if (part->plain) {
        hasNull = part->plainTexts.hasNull;
        texts = std::move(part->plainTexts.texts);
        asciiTexts = std::move(part->plainTexts.ascii);
        mPlainRows.insert(section.name, std::move(part->plain));
    } else {
        texts = std::move(part->texts);
        mRows.insert(part->cacheKey, std::move(part->rows));
    }
    for (const QString& text : std::as_const(texts))
        hasNull = hasNull || text.isNull();
    internTexts(texts, asciiTexts, hasNull);
}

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
        mDatabase->addStrings(texts, &ids);
        mTextIds.reserve(mTextIds.size() + asciiTexts.size());
        for (const auto& [text, at] : asciiTexts) {
            if (ids.value(at, -1) >= 0)
                mTextIds.emplace(std::string_view(text.data(), size_t(text.size())), ids.at(at));
        }
        return;
    }

    // A null text is stored as NULL.
    QSet<QString> missing(texts.cbegin(), texts.cend());
    QSqlQuery query(mConnection);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select string from Strings")))
        return;
    while (query.next())
        missing.remove(query.value(0).toString());
    query.finish();
    if (direct) {
        SqliteStatement insert(mConnection, QStringLiteral("insert into Strings (string) values(?)"));
        for (const QString& text : std::as_const(missing)) {
            insert.bindText(0, text);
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
    mDatabase->cacheStrings();
    mStringsCached = true;
    // The ids of the texts taken by their bytes come from the cache now.
    mTextIds.clear();
}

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
    for (const Row& row : rowsOf(*section, 1)) {
        const QString& node = row.path.first();
        bool ok = false;
        const uint id = node.toUInt(&ok, 10);
        if (!ok || id > 255) {
            failAt(row.first, tr("\"%1\" in the table Nodes is not a line number.").arg(node));
            return;
        }
        mDatabase->addNode(quint8(id), ObjectDataBase::NODE_DATA_T());
        for (const auto& column : row.columns)
            mDatabase->setNodeSqlValue(node, column.first, mReader.valueText(*column.second));
    }
}

void DatabaseTextConverter::importSettingsGroup(const IniReader::Section& section)
{
    const QString& group = section.name;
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

QVariant DatabaseTextConverter::textOrBytes(const IniReader::Entry& entry) const
{
    if (mReader.isPlain(entry))
        return mReader.valueText(entry);
    const QVariant value = mReader.value(entry);
    return value.metaType().id() == QMetaType::QByteArray ? value : QVariant(IniReader::textOf(value));
}

void DatabaseTextConverter::importObjects(const IniReader::Section& section)
{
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
    for (const Row& row : rowsOf(section, 2)) {
        if (!importObjectRow(section, row.path.at(0), row.path.at(1), row.columns, row.first))
            return;
    }
}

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
    mDatabase->setTextFormRowValues(section.name, object, sub, values);
    return true;
}

// Writes the plain rows of an objects or sub-objects section as the setters
// store them (fillObjectRows): prepare() finds the table's columns and what
// each key of the section is, writeAll() writes the rows.
class DatabaseTextConverter::ObjectRowFill
{
public:
    ObjectRowFill(DatabaseTextConverter& converter, const IniReader::Section& section, const PlainRows& rows,
                  bool subObjects)
        : mConverter(converter)
        , mSection(section)
        , mRows(rows)
        , mSubObjects(subObjects)
    {
    }

    // False when the section cannot be written so at all.
    bool prepare();
    // Every row, until the setters refuse one.
    void writeAll();

private:
    using Value = BatchInsert::Value;
    // What each spelling of a key is, found once.
    enum class Use : quint8 { Rejected, Metadata, StringId, DeviceClass, Plain };
    struct Key
    {
        QString name;
        int place = -1;
        Use use = Use::Rejected;
    };
    // A row not written yet, in the order of the text.
    struct Pending
    {
        const PlainRows::Row* row = nullptr;
        quint32 key = 0;  // index * 256 + sub-index
    };

    int placeOf(const QString& name) const;
    bool openInsert();
    void findKeyUses();
    // A row's path as its object and sub-object levels.
    std::pair<QByteArrayView, QByteArrayView> pathOf(const PlainRows::Row& row) const;
    // A row as the setters take it: its path's levels as texts and its cells.
    bool takeAsSetters(const PlainRows::Row& row);
    // The pending rows inserted; a row that is there already is laid over
    // it by the setters. False when the reading ends.
    bool writePending();
    void setRowValues(const PlainRows::Row& row, uint index, uint sub, std::vector<Value>& values) const;
    void setCell(const Key& key, const IniReader::Entry& entry, std::vector<Value>& values,
                 QMap<QString, QString>& metadata) const;
    // A Strings id, as the column's affinity stores it.
    void setId(std::vector<Value>& values, int place, int id) const;

    DatabaseTextConverter& mConverter;
    const IniReader::Section& mSection;
    const PlainRows& mRows;
    const bool mSubObjects;
    QList<Column> mColumns;
    uint mLine = 0;
    int mIndexPlace = -1;
    int mSubPlace = -1;
    int mMetadataPlace = -1;
    std::vector<char> mPlaceholder;
    std::vector<char> mIntegerAffinity;
    std::unique_ptr<BatchInsert> mInsert;
    std::vector<Key> mKeys;
    std::vector<Pending> mPending;
    QList<quint32> mWritten;
};

int DatabaseTextConverter::ObjectRowFill::placeOf(const QString& name) const
{
    for (qsizetype c = 0; c < mColumns.size(); ++c) {
        if (mColumns.at(c).name.compare(name, Qt::CaseInsensitive) == 0)
            return int(c);
    }
    return -1;
}

bool DatabaseTextConverter::ObjectRowFill::prepare()
{
    const QString& table = mSection.name;
    mColumns = mConverter.tableColumns(table);
    QString base;
    if (mColumns.isEmpty() || !splitLineTable(table, &base, &mLine) || !SqliteStatement::available(mConverter.mConnection))
        return false;
    mIndexPlace = placeOf(QStringLiteral("objectindex"));
    mSubPlace = mSubObjects ? placeOf(QStringLiteral("subindex")) : -1;
    if (mIndexPlace < 0 || (mSubObjects && mSubPlace < 0))
        return false;
    if (!openInsert())
        return false;
    findKeyUses();
    return true;
}

bool DatabaseTextConverter::ObjectRowFill::openInsert()
{
    // As the setters store them: a new row holds 0 in the columns that
    // must have a value, NULL in the others.
    static const char* const objectPlaceholders[] = {"name",     "datatype",     "objecttype", "description",
                                                     "category", "device_class", "fwsupported", "metadata"};
    static const char* const subPlaceholders[] = {"datatype", "accesstype", "implementation", "metadata"};
    mPlaceholder.assign(std::size_t(mColumns.size()), 0);
    mIntegerAffinity.assign(std::size_t(mColumns.size()), 0);
    for (const char* name : mSubObjects ? QList<const char*>(std::begin(subPlaceholders), std::end(subPlaceholders))
                                        : QList<const char*>(std::begin(objectPlaceholders), std::end(objectPlaceholders))) {
        const int place = placeOf(QLatin1String(name));
        if (place >= 0)
            mPlaceholder[std::size_t(place)] = 1;
    }
    QStringList names;
    for (qsizetype c = 0; c < mColumns.size(); ++c) {
        names << quoted(mColumns.at(c).name);
        mIntegerAffinity[std::size_t(c)] = mColumns.at(c).type.contains(QLatin1String("int"));
    }
    // A row that is there already ends the statement that holds it; the
    // rows before it stay.
    mInsert = std::make_unique<BatchInsert>(
        mConverter.mConnection,
        QStringLiteral("insert or fail into %1 (%2) values").arg(quoted(mSection.name), names.join(QLatin1Char(','))),
        int(mColumns.size()));
    return mInsert->isValid();
}

void DatabaseTextConverter::ObjectRowFill::findKeyUses()
{
    mKeys.assign(std::size_t(mRows.names.size()), Key());
    for (qsizetype n = 0; n < mRows.names.size(); ++n) {
        Key& key = mKeys[std::size_t(n)];
        key.name = QString::fromLatin1(mRows.names.at(n));
        key.place = placeOf(key.name);
        const QString column = key.place >= 0 ? mColumns.at(key.place).name : QString();
        if (column.isEmpty() || column == QLatin1String("objectindex") || column == QLatin1String("subindex"))
            key.use = Use::Rejected;
        else if (!mSubObjects && key.name == QLatin1String("device_class"))
            key.use = Use::DeviceClass;  // the id of its text, stored as given
        else if (column == QLatin1String("metadata"))
            key.use = Use::Metadata;
        else if (column == QLatin1String("name") || column == QLatin1String("description")
                 || (mSubObjects && column == QLatin1String("denotation")))
            key.use = Use::StringId;
        else
            key.use = Use::Plain;
        if (key.use == Use::Metadata)
            mMetadataPlace = key.place;
    }
}

std::pair<QByteArrayView, QByteArrayView> DatabaseTextConverter::ObjectRowFill::pathOf(const PlainRows::Row& row) const
{
    if (!mSubObjects)
        return std::make_pair(row.path, QByteArrayView());
    const qsizetype cut = row.path.indexOf('\\');
    return std::make_pair(row.path.first(cut), row.path.sliced(cut + 1));
}

bool DatabaseTextConverter::ObjectRowFill::takeAsSetters(const PlainRows::Row& row)
{
    QList<QPair<QString, const IniReader::Entry*>> cells;
    cells.reserve(row.end - row.begin);
    for (int c = row.begin; c < row.end; ++c) {
        const PlainRows::Cell& cell = mRows.cells[std::size_t(c)];
        cells.append({mKeys[std::size_t(cell.name)].name, &mSection.entries.at(cell.entry)});
    }
    const auto [objectText, subText] = pathOf(row);
    return mConverter.importObjectRow(mSection, QString::fromLatin1(objectText),
                                      mSubObjects ? QString::fromLatin1(subText) : QString(), cells,
                                      &mSection.entries.at(row.first));
}

bool DatabaseTextConverter::ObjectRowFill::writePending()
{
    const int count = mInsert->pending();
    int from = 0;
    while (from < count) {
        const int done = mInsert->write(from);
        for (int r = from; r < from + done; ++r)
            mWritten.append(mPending[std::size_t(r)].key);
        from += done;
        if (from < count) {
            if (!takeAsSetters(*mPending[std::size_t(from)].row))
                return false;
            ++from;
        }
    }
    mInsert->clear();
    mPending.clear();
    return true;
}

void DatabaseTextConverter::ObjectRowFill::writeAll()
{
    mPending.reserve(BatchInsert::kRows);
    mWritten.reserve(qsizetype(mRows.rows.size()));
    // The cached records of the sub-objects written go, as after the setters.
    const auto forgetWritten = qScopeGuard([this] {
        if (mSubObjects)
            mConverter.mDatabase->forgetTextFormSubs(quint8(mLine), mWritten);
    });
    for (const PlainRows::Row& row : mRows.rows) {
        const auto [objectText, subText] = pathOf(row);
        uint index = 0;
        uint sub = 0;
        if (!plainIndex(objectText, 0xFFFF, &index) || (mSubObjects && !plainIndex(subText, 0xFF, &sub))
            || mConverter.mDatabase->isBlocked()) {
            if (!writePending() || !takeAsSetters(row))
                return;
            continue;
        }
        setRowValues(row, index, sub, mInsert->add());
        mPending.push_back({&row, quint32(index) * 256u + sub});
        if (mInsert->pending() == BatchInsert::kRows && !writePending())
            return;
    }
    writePending();
}

void DatabaseTextConverter::ObjectRowFill::setId(std::vector<Value>& values, int place, int id) const
{
    if (mIntegerAffinity[std::size_t(place)])
        values[std::size_t(place)].setInteger(id);
    else
        values[std::size_t(place)].setText(QString::number(id));
}

void DatabaseTextConverter::ObjectRowFill::setRowValues(const PlainRows::Row& row, uint index, uint sub,
                                                        std::vector<Value>& values) const
{
    for (int c = 0; c < int(mColumns.size()); ++c) {
        if (mPlaceholder[std::size_t(c)])
            values[std::size_t(c)].setInteger(0);
    }
    values[std::size_t(mIndexPlace)].setInteger(index);
    if (mSubObjects)
        values[std::size_t(mSubPlace)].setInteger(sub);
    QMap<QString, QString> metadata;
    for (int c = row.begin; c < row.end; ++c) {
        const PlainRows::Cell& cell = mRows.cells[std::size_t(c)];
        const Key& key = mKeys[std::size_t(cell.name)];
        if (key.use != Use::Rejected)
            setCell(key, mSection.entries.at(cell.entry), values, metadata);
    }
    if (!metadata.isEmpty() && mMetadataPlace >= 0) {
        Value& stored = values[std::size_t(mMetadataPlace)];
        stored.kind = Value::Blob;
        stored.blob = ObjectDataBase::encodeMetaData(metadata);
    }
}

void DatabaseTextConverter::ObjectRowFill::setCell(const Key& key, const IniReader::Entry& entry,
                                                   std::vector<Value>& values, QMap<QString, QString>& metadata) const
{
    static const QByteArrayView noMetadata("@ByteArray(0)");
    const IniReader& reader = mConverter.mReader;
    ObjectDataBase* database = mConverter.mDatabase.data();
    QByteArrayView ascii;
    const bool isAscii = reader.asciiText(entry, &ascii);
    if (key.use == Use::DeviceClass) {
        setId(values, key.place, isAscii ? mConverter.textId(ascii) : database->getStringId(reader.valueText(entry)));
        return;
    }
    if (key.use == Use::Metadata && !isAscii
        && QByteArrayView(reader.data().data() + entry.valueStart, entry.valueLength) == noMetadata)
        return;
    QVariant value;
    if (!isAscii) {
        value = mConverter.textOrBytes(entry);
        if (!value.isValid())
            return;
    }
    Value& stored = values[std::size_t(key.place)];
    qint64 number = 0;
    switch (key.use) {
    case Use::Metadata: {
        QMap<QString, QString> decoded;
        ObjectDataBase::decodeMetaData(isAscii ? QVariant(ascii.toByteArray()) : value, decoded);
        if (!decoded.isEmpty())
            metadata = decoded;
        break;
    }
    case Use::StringId:
        setId(values, key.place, isAscii ? mConverter.textId(ascii) : database->getStringId(value.toString()));
        break;
    default:
        if (isAscii) {
            // An empty text of a sub-object leaves the column as it is.
            if (mSubObjects && ascii.isEmpty())
                break;
            if (mIntegerAffinity[std::size_t(key.place)] && canonicalInteger(ascii, &number))
                stored.setInteger(number);
            else
                stored.setUtf8(ascii);
        } else {
            QString text = value.toString();
            if (mSubObjects && text.isEmpty())
                break;
            stored.setText(std::move(text));
        }
    }
}

bool DatabaseTextConverter::fillObjectRows(const IniReader::Section& section, const PlainRows& rows, bool subObjects)
{
    ObjectRowFill fill(*this, section, rows, subObjects);
    if (!fill.prepare())
        return false;
    fill.writeAll();
    return true;
}

QList<QPair<QString, QString>> DatabaseTextConverter::columnTypes(const QString& table) const
{
    QList<QPair<QString, QString>> columns;
    for (const Column& column : tableColumns(table))
        columns.append({column.name, column.type});
    return columns;
}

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
            const QString number = rowNumber(part);
            bool ok = false;
            number.toLongLong(&ok, 10);
            if (!ok) {
                failAt(row.first, tr("\"%1\" in the table %2 is not a number.").arg(part, group));
                return;
            }
            values << number;
        }
        quint64 taken = keyPlaces;
        for (const auto& key : row.columns) {
            const KeyColumns::Info& info = keys.of(key.first);
            if (info.column.isEmpty())
                continue;
            if (info.place >= 0 && info.place < 64) {
                if (taken & (quint64(1) << info.place))
                    continue;
                taken |= quint64(1) << info.place;
            } else if (columns.contains(info.column)) {
                continue;
            }
            QString value = mReader.valueText(*key.second);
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

// Writes the plain rows of a numbered section as importNumberedRows stores
// them (fillNumberedRows): prepare() finds the table's columns, its key
// columns and how the values of each key of the section are bound;
// writeAll() writes the rows.
class DatabaseTextConverter::NumberedRowFill
{
public:
    NumberedRowFill(DatabaseTextConverter& converter, const IniReader::Section& section, const PlainRows& rows,
                    const QStringList& keyColumns)
        : mConverter(converter)
        , mSection(section)
        , mRows(rows)
        , mKeyColumns(keyColumns)
    {
    }

    // False when the section cannot be written so at all.
    bool prepare();
    // Every row, until a value that is no number ends the reading.
    void writeAll();

private:
    using Value = BatchInsert::Value;
    // The column of each spelling of a key, and how its values are bound.
    enum class Type : quint8 { Number, Blob, Untyped, Text };
    struct Key
    {
        int place = -1;
        Type type = Type::Text;
        bool isString = false;
    };

    // The key columns spelled as the table spells them, of a number type.
    bool findKeyPlaces();
    // Without a unique index nothing is replaced: a row that cannot be
    // inserted ends only its own statement.
    bool lacksUniqueIndex() const;
    bool openInsert();
    void findKeyTypes();
    void writePending();
    // The rows before a value that is no number are written, as one by one.
    void fail(const IniReader::Entry* first, const QString& text);
    // The numbers of the row's path, each up to a "_<direction>".
    bool setKeyValues(const PlainRows::Row& row, const IniReader::Entry* first, std::vector<Value>& values);
    // The first value of each column counts.
    bool setCells(const PlainRows::Row& row, const IniReader::Entry* first, std::vector<Value>& values);
    bool setCell(const Key& key, const IniReader::Entry& entry, const IniReader::Entry* first, Value& stored);

    DatabaseTextConverter& mConverter;
    const IniReader::Section& mSection;
    const PlainRows& mRows;
    const QStringList& mKeyColumns;
    QList<QPair<QString, QString>> mColumns;
    std::vector<int> mKeyPlaces;
    quint64 mKeyBits = 0;
    std::unique_ptr<BatchInsert> mInsert;
    std::vector<Key> mKeys;
};

bool DatabaseTextConverter::NumberedRowFill::prepare()
{
    mColumns = mConverter.columnTypes(mSection.name);
    if (mColumns.isEmpty() || mColumns.size() > 64 || !SqliteStatement::available(mConverter.mConnection))
        return false;
    if (!findKeyPlaces() || !lacksUniqueIndex() || !openInsert())
        return false;
    findKeyTypes();
    return true;
}

bool DatabaseTextConverter::NumberedRowFill::findKeyPlaces()
{
    for (const QString& key : mKeyColumns) {
        int place = -1;
        for (qsizetype c = 0; c < mColumns.size() && place < 0; ++c) {
            if (mColumns.at(c).first == key)
                place = int(c);
        }
        if (place < 0 || !mColumns.at(place).second.contains(QLatin1String("int")))
            return false;
        mKeyPlaces.push_back(place);
        mKeyBits |= quint64(1) << place;
    }
    return true;
}

bool DatabaseTextConverter::NumberedRowFill::lacksUniqueIndex() const
{
    SqliteStatement unique(mConverter.mConnection,
                           QStringLiteral("select count(*) from pragma_index_list(?) where \"unique\""));
    unique.bindText(0, mSection.name);
    return unique.step() && unique.columnInt(0) == 0;
}

bool DatabaseTextConverter::NumberedRowFill::openInsert()
{
    QStringList names;
    for (const auto& column : qAsConst(mColumns))
        names << quoted(column.first);
    mInsert = std::make_unique<BatchInsert>(
        mConverter.mConnection,
        QStringLiteral("insert or fail into %1 (%2) values").arg(quoted(mSection.name), names.join(QLatin1Char(','))),
        int(mColumns.size()));
    return mInsert->isValid();
}

void DatabaseTextConverter::NumberedRowFill::findKeyTypes()
{
    KeyColumns resolve(mSection.name, mColumns);
    mKeys.assign(std::size_t(mRows.names.size()), Key());
    for (qsizetype n = 0; n < mRows.names.size(); ++n) {
        const KeyColumns::Info& info = resolve.of(QString::fromLatin1(mRows.names.at(n)));
        Key& key = mKeys[std::size_t(n)];
        if (info.column.isEmpty())
            continue;
        key.place = info.place;
        key.isString = info.isString;
        key.type = info.type.contains(QLatin1String("int"))    ? Type::Number
            : info.type.contains(QLatin1String("blob")) ? Type::Blob
            : info.type.isEmpty()                        ? Type::Untyped
                                                         : Type::Text;
    }
}

void DatabaseTextConverter::NumberedRowFill::writePending()
{
    const int count = mInsert->pending();
    int from = 0;
    while (from < count) {
        from += mInsert->write(from);
        if (from < count) {
            qDebug() << Q_FUNC_INFO << mSection.name << "failed:" << mInsert->errorString();
            ++from;
        }
    }
    mInsert->clear();
}

void DatabaseTextConverter::NumberedRowFill::fail(const IniReader::Entry* first, const QString& text)
{
    mInsert->dropLast();
    writePending();
    mConverter.failAt(first, text);
}

void DatabaseTextConverter::NumberedRowFill::writeAll()
{
    for (const PlainRows::Row& row : mRows.rows) {
        const IniReader::Entry* first = &mSection.entries.at(row.first);
        std::vector<Value>& values = mInsert->add();
        if (!setKeyValues(row, first, values) || !setCells(row, first, values))
            return;
        if (mInsert->pending() == BatchInsert::kRows)
            writePending();
    }
    writePending();
}

bool DatabaseTextConverter::NumberedRowFill::setKeyValues(const PlainRows::Row& row, const IniReader::Entry* first,
                                                          std::vector<Value>& values)
{
    QByteArrayView rest = row.path;
    for (std::size_t k = 0; k < mKeyPlaces.size(); ++k) {
        const qsizetype cut = k + 1 < mKeyPlaces.size() ? rest.indexOf('\\') : rest.size();
        const QByteArrayView part = rest.first(cut);
        rest = rest.sliced(std::min(rest.size(), cut + 1));
        const qsizetype direction = part.indexOf('_');
        qint64 number = 0;
        if (!decimalNumber(direction < 0 ? part : part.first(direction), &number)) {
            const QString text = QString::fromLatin1(part);
            const QString digits = rowNumber(text);
            bool ok = false;
            digits.toLongLong(&ok, 10);
            if (!ok) {
                fail(first, tr("\"%1\" in the table %2 is not a number.").arg(text, mSection.name));
                return false;
            }
            number = QStringView(digits).trimmed().toLongLong(&ok, 10);
            if (!ok) {
                fail(first, tr("the value \"%1\" of the column %2 in the table %3 is not a number.")
                                .arg(digits, mKeyColumns.at(qsizetype(k)), mSection.name));
                return false;
            }
        }
        values[std::size_t(mKeyPlaces[k])].setInteger(number);
    }
    return true;
}

bool DatabaseTextConverter::NumberedRowFill::setCells(const PlainRows::Row& row, const IniReader::Entry* first,
                                                      std::vector<Value>& values)
{
    quint64 taken = mKeyBits;
    for (int c = row.begin; c < row.end; ++c) {
        const PlainRows::Cell& cell = mRows.cells[std::size_t(c)];
        const Key& key = mKeys[std::size_t(cell.name)];
        if (key.place < 0 || (taken & (quint64(1) << key.place)))
            continue;
        taken |= quint64(1) << key.place;
        if (!setCell(key, mSection.entries.at(cell.entry), first, values[std::size_t(key.place)]))
            return false;
    }
    return true;
}

bool DatabaseTextConverter::NumberedRowFill::setCell(const Key& key, const IniReader::Entry& entry,
                                                     const IniReader::Entry* first, Value& stored)
{
    const IniReader& reader = mConverter.mReader;
    QByteArrayView ascii;
    const bool isAscii = reader.asciiText(entry, &ascii);
    QString text;
    if (key.isString) {
        const int id = isAscii ? mConverter.textId(ascii) : mConverter.mDatabase->getStringId(reader.valueText(entry));
        if (key.type == Type::Number) {
            stored.setInteger(id);
            return true;
        }
        text = QString::number(id);
    } else if (!isAscii) {
        text = reader.valueText(entry);
    }
    const bool bytes = isAscii && !key.isString;
    qint64 number = 0;
    // The value as a decimal number, read from the file's bytes where they
    // are plain digits; otherwise `text` holds the value.
    const auto readNumber = [&](bool trimmed) {
        if (bytes && decimalNumber(ascii, &number))
            return true;
        if (bytes)
            text = QString::fromLatin1(ascii);
        bool ok = false;
        number = (trimmed ? QStringView(text).trimmed() : QStringView(text)).toLongLong(&ok, 10);
        return ok;
    };
    switch (key.type) {
    case Type::Number:
        if (!readNumber(true)) {
            fail(first, tr("the value \"%1\" of the column %2 in the table %3 is not a number.")
                            .arg(text, mColumns.at(key.place).first, mSection.name));
            return false;
        }
        stored.setInteger(number);
        break;
    case Type::Blob: {
        const QByteArray blob = (bytes ? QString::fromLatin1(ascii) : text).toUtf8();
        if (blob.isNull()) {
            stored.kind = Value::Null;
        } else {
            stored.kind = Value::Blob;
            stored.blob = blob;
        }
        break;
    }
    case Type::Untyped:
        // No declared type: a number stays a number.
        if (readNumber(false))
            stored.setInteger(number);
        else
            stored.setText(text);
        break;
    case Type::Text:
        if (bytes)
            stored.setUtf8(ascii);
        else
            stored.setText(text);
    }
    return true;
}

bool DatabaseTextConverter::fillNumberedRows(const IniReader::Section& section, const PlainRows& rows,
                                             const QStringList& keyColumns)
{
    NumberedRowFill fill(*this, section, rows, keyColumns);
    if (!fill.prepare())
        return false;
    fill.writeAll();
    return true;
}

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
        if (!columns.isEmpty())
            insertRow(group, columns, types, values, row.first);
        if (failed())
            return;
    }
}

void DatabaseTextConverter::insertRow(const QString& table, const QStringList& columns, const QStringList& types,
                                      const QStringList& values, const IniReader::Entry* where)
{
    const auto notANumber = [&](int i) {
        failAt(where, tr("the value \"%1\" of the column %2 in the table %3 is not a number.")
                          .arg(values.at(i), columns.at(i), table));
    };
    auto statementText = [&] {
        QStringList names;
        for (const QString& column : columns)
            names << quoted(column);
        return QStringLiteral("insert or replace into %1 (%2) values(%3)")
            .arg(quoted(table), names.join(QLatin1Char(',')),
                 QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    };
    // Hands each value to `number`, `bytes` or `text` as its column's declared
    // type stores it; false (the failure set) where a number column holds no
    // number.
    const auto bindValues = [&](auto&& number, auto&& bytes, auto&& text) {
        for (int i = 0; i < columns.size(); ++i) {
            const QString& type = types.at(i);
            if (type.contains(QLatin1String("int"))) {
                // A number column takes numbers only.
                bool ok = false;
                const qlonglong value = QStringView(values.at(i)).trimmed().toLongLong(&ok, 10);
                if (!ok) {
                    notANumber(i);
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
    if (mLastInsert && table == mLastInsertTable && columns == mLastInsertColumns) {
        direct = mLastInsert.get();
    } else if (SqliteStatement::available(mConnection)) {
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
        if (!direct->isValid() || !direct->exec())
            qDebug() << Q_FUNC_INFO << table << "failed:" << direct->errorString();
        return;
    }

    QVariantList bound;
    const auto append = [&bound](int, const auto& value) { bound << QVariant(value); };
    if (!bindValues(append, append, append))
        return;
    const QString signature = table + QLatin1Char('|') + columns.join(QLatin1Char(','));
    auto query = mInserts.find(signature);
    if (query == mInserts.end()) {
        const QString statement = statementText();
        QSqlQuery prepared(mConnection);
        if (!prepared.prepare(statement)) {
            qDebug() << Q_FUNC_INFO << statement << "failed:" << prepared.lastError().text();
            return;
        }
        query = mInserts.insert(signature, prepared);
    }
    for (int i = 0; i < bound.size(); ++i)
        query->bindValue(i, bound.at(i));
    if (!query->exec())
        qDebug() << Q_FUNC_INFO << query->lastQuery() << "failed:" << query->lastError().text();
}
