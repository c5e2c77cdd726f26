// The text form converter's set-up and what its reader and writer share: the
// file's first and last lines, its hash, the columns of a table.

#include "databasetextconverter.h"

#include "objectdatabase.h"
#include "sha256.h"

#include <QSqlQuery>

// Holds what writing a project as text and reading it back both rely on. The setters supply the
// object database, the SQL connection and the input. The marker lines and the content hash let a
// reader recognise a cut or changed file, and column lookups go through a cache filled on first
// use.
DatabaseTextConverter::DatabaseTextConverter(QObject* parent)
    : QObject(parent)
{
}

DatabaseTextConverter::~DatabaseTextConverter()
{
    // Statements are released before the connection handle; a direct insert can be held by both
    // mLastInsert and mDirectInserts.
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
    // Shares its buffer with the writer: this replaces whatever text() returned before.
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
    // The header line quotes this text, so both must change together.
    static const QByteArray line("; End of project text\n");
    return line;
}

QString DatabaseTextConverter::contentHash(const QByteArray& content, qsizetype start, qsizetype length)
{
    // Clamping keeps both spans inside the content: with 100 bytes, start 90 and length 64, length
    // becomes 10 and the second span is empty.
    start = qBound<qsizetype>(0, start, content.size());
    length = qBound<qsizetype>(0, length, content.size() - start);
    Sha256 hash;
    hash.addData(QByteArrayView(content.constData(), start));
    hash.addData(QByteArrayView(content.constData() + start + length, content.size() - start - length));
    return hash.hexResult();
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
        // Lower case lets callers find "int" in a type declared "INTEGER".
        while (query.next())
            columns.append({query.value(0).toString(), query.value(1).toString().toLower()});
    }
    // An empty result, even from a failed query, is cached too.
    mColumnCache.insert(table, columns);
    return columns;
}

QList<QPair<QString, QString>> DatabaseTextConverter::columnTypes(const QString& table) const
{
    QList<QPair<QString, QString>> columns;
    for (const Column& column : tableColumns(table))
        columns.append({column.name, column.type});
    return columns;
}
