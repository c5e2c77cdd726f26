/*
 * Collects rows in memory and inserts them with multi-row statements, one per row count, each
 * prepared on first need and kept. write() cuts the pending rows into chunks, and bind() compares
 * each value with what its parameter held last. The one-row statement is prepared at construction,
 * so the validity and error text of the whole object can be read from it.
 */
#include "batchinsert.h"

#include "sqlitestatement.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

BatchInsert::BatchInsert(const QSqlDatabase& connection, const QString& head, int columns)
    : mConnection(connection)
    , mHead(head)
    , mColumns(columns)
    , mStatements(std::size_t(kRows))
{
    statementFor(1);
}

BatchInsert::~BatchInsert() = default;

bool BatchInsert::isValid() const
{
    return mStatements.front().statement->isValid();
}

QString BatchInsert::errorString() const
{
    return mStatements.front().statement->errorString();
}

inline void BatchInsert::bind(Statement& statement, int place, const Value& value)
{
    Bound& bound = statement.bound[std::size_t(place)];
    SqliteStatement& on = *statement.statement;
    switch (value.kind) {
    case Value::Null:
        // A new Bound starts as Text, so the first run binds even a NULL.
        if (bound.kind != Value::Null)
            on.bindNull(place);
        break;
    case Value::Integer:
        if (bound.kind != Value::Integer || bound.number != value.number)
            on.bindInt(place, value.number);
        bound.number = value.number;
        break;
    case Value::Utf8:
        if (bound.kind != Value::Utf8 || bound.bytes.size() != value.bytes.size()
            || (bound.bytes.data() != value.bytes.data()
                && std::memcmp(bound.bytes.data(), value.bytes.data(), std::size_t(value.bytes.size())) != 0))
            on.bindUtf8(place, value.bytes);
        bound.bytes = value.bytes;
        break;
    case Value::Text:
        on.bindText(place, value.text);
        break;
    case Value::Blob:
        on.bindBlob(place, value.blob);
        break;
    }
    bound.kind = value.kind;
}

int BatchInsert::write(int from)
{
    int written = 0;
    while (from + written < mPending) {
        // 40 pending rows written from 0 run as 16, 16 and 8.
        const int count = std::min(kRows, mPending - from - written);
        Statement& statement = statementFor(count);
        if (!statement.statement->isValid())
            return written;
        for (int r = 0; r < count; ++r) {
            const std::vector<Value>& row = mRows[std::size_t(from + written + r)];
            // Places count from 0 across the rows: with 3 columns, row 1 and column 2 give place
            // 5.
            for (int c = 0; c < mColumns; ++c)
                bind(statement, r * mColumns + c, row[std::size_t(c)]);
        }
        // Rows that went in ahead of the failing one count as written too.
        if (!statement.statement->exec())
            return written + statement.statement->changes();
        written += count;
    }
    return written;
}

BatchInsert::Statement& BatchInsert::statementFor(int rows)
{
    // Slots go by rows - 1, so rows must lie between 1 and kRows.
    Statement& statement = mStatements[std::size_t(rows - 1)];
    if (!statement.statement) {
        // Two columns and two rows append "(?,?),(?,?)" to the head.
        const QString values = QLatin1Char('(') + QStringList(mColumns, QStringLiteral("?")).join(QLatin1Char(','))
            + QLatin1Char(')');
        statement.statement = std::make_unique<SqliteStatement>(
            mConnection, mHead + QStringList(rows, values).join(QLatin1Char(',')));
        statement.bound.resize(std::size_t(rows * mColumns));
    }
    return statement;
}
