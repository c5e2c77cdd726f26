#ifndef BATCHINSERT_H
#define BATCHINSERT_H

#include <QByteArray>
#include <QByteArrayView>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <vector>

class SqliteStatement;

// Rows inserted in order by statements of up to kRows rows each,
// "<head> (?,...),(?,...)", run on SQLite directly: where the head says "or
// fail", a row that cannot be inserted ends its statement and the rows
// before it stay. A parameter that keeps the number, the NULL or the bytes
// of the statement's run before is not bound again, as SQLite keeps it.
class BatchInsert
{
public:
    static constexpr int kRows = 16;

    // A value of a row to insert.
    struct Value
    {
        enum Kind : quint8 { Null, Integer, Utf8, Text, Blob };
        Kind kind = Null;
        qint64 number = 0;
        QByteArrayView bytes;  // kept by the caller until the rows are written
        QString text;
        QByteArray blob;

        void setInteger(qint64 value)
        {
            kind = Integer;
            number = value;
        }
        void setUtf8(QByteArrayView value)
        {
            kind = Utf8;
            bytes = value;
        }
        void setText(QString value)
        {
            kind = Text;
            text = std::move(value);
        }
    };

    BatchInsert(const QSqlDatabase& connection, const QString& head, int columns);
    ~BatchInsert();

    bool isValid() const;
    QString errorString() const;

    // The values of a new row, all NULL.
    std::vector<Value>& add()
    {
        if (std::size_t(mPending) == mRows.size())
            mRows.emplace_back(std::size_t(mColumns));
        std::vector<Value>& row = mRows[std::size_t(mPending++)];
        for (Value& value : row)
            value.kind = Value::Null;
        return row;
    }
    int pending() const { return mPending; }
    void dropLast() { --mPending; }
    void clear() { mPending = 0; }

    // Writes the rows [from, pending()); how many of them were written
    // before the first that failed (all when none failed).
    int write(int from);

private:
    struct Bound
    {
        Value::Kind kind = Value::Text;  // Text and Blob: bound anew each time
        qint64 number = 0;
        QByteArrayView bytes;
    };
    struct Statement
    {
        std::unique_ptr<SqliteStatement> statement;
        std::vector<Bound> bound;
    };

    Statement& statementFor(int rows);
    static void bind(Statement& statement, int place, const Value& value);

    QSqlDatabase mConnection;
    QString mHead;
    int mColumns = 0;
    std::vector<Statement> mStatements;  // by rows - 1
    std::vector<std::vector<Value>> mRows;
    int mPending = 0;
};

#endif // BATCHINSERT_H
