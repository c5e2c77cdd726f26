#ifndef SQLITESTATEMENT_H
#define SQLITESTATEMENT_H

#include <QByteArray>
#include <QByteArrayView>
#include <QSqlDatabase>
#include <QString>
#include <QList>
#include <QVariant>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement run directly on the SQLite connection under a
// QSqlDatabase, for the bulk paths where QSqlQuery's cost per value
// dominates: the file hash and the text form. It is there only when the
// build found that Qt's SQLite driver uses the same SQLite library as this
// program (OZL_SQLITE_DIRECT); otherwise available() is false and callers
// take their QSqlQuery path. Values are bound, never put into the text.
class SqliteStatement
{
public:
    static bool available(const QSqlDatabase& database);
    // Whether the connection holds no transaction (false without SQLite).
    static bool inAutocommit(const QSqlDatabase& database);
    // The SQLite connection under `database`, null where there is none.
    static sqlite3* connectionHandle(const QSqlDatabase& database);
    // Leaves SQLite's memory statistics off, which else take one lock of the
    // whole process at every allocation of every connection. Only before the
    // first connection; the console's memory limit needs them.
    static void leaveMemoryUncounted();

    SqliteStatement(const QSqlDatabase& database, const QString& statement);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;

    bool isValid() const { return mStatement != nullptr; }

    // Binds as QSqlQuery does: integers as integers, texts as texts, byte
    // arrays as blobs, an invalid or null variant as NULL. From 0.
    void bind(int index, const QVariant& value);
    void bindText(int index, QStringView text);
    void bindInt(int index, qint64 value);
    // UTF-8 text bound in place: the bytes must stay until the statement
    // has run. An empty text is a text, not NULL.
    void bindUtf8(int index, QByteArrayView text);
    void bindBlob(int index, QByteArrayView bytes);
    void bindNull(int index);

    // The next row (true), or the end or a failure (false, see failed()).
    bool step();
    // Runs to the end and resets the statement for the next run; the
    // values stay bound until they are bound anew.
    bool exec();
    void reset();
    bool failed() const { return mFailed; }
    QString errorString() const;

    enum Type { Integer = 1, Float = 2, Text = 3, Blob = 4, Null = 5 };
    int columnCount() const;
    // Rows the last completed insert, update or delete of the connection changed.
    int changes() const;
    // Row id of the last successful insert of the connection.
    qint64 lastInsertRowId() const;
    QString columnName(int column) const;
    Type columnType(int column) const;
    qint64 columnInt(int column) const;
    double columnDouble(int column) const;
    // Valid until the next step.
    QByteArrayView columnText(int column) const;
    QByteArrayView columnBlob(int column) const;
    // A column's type and value, found with one look-up of the column
    // (for passes over every value of every row): the integer, the real,
    // or the bytes of a text or blob, valid until the next step.
    struct Cell
    {
        Type type = Null;
        qint64 integer = 0;
        double real = 0;
        QByteArrayView bytes;
    };
    Cell cell(int column) const;
    // A column as QSqlQuery::value() gives it.
    QVariant value(int column) const;

private:
    sqlite3* mHandle = nullptr;
    sqlite3_stmt* mStatement = nullptr;
    bool mFailed = false;
    QList<QByteArray> mBound;  // the texts bound, by parameter
    // What each parameter holds, so that binding the same integer or text
    // again can be left out: SQLite keeps the values bound across runs.
    // Kept for integers, empty texts and ASCII texts (bound from the
    // parameter's buffer in mBound, their length in mHeldIntegers).
    enum class Held : quint8 { Other, Integer, EmptyText, AsciiText };
    std::vector<Held> mHeld;
    std::vector<qint64> mHeldIntegers;
    void held(int index, Held kind);
};

#endif // SQLITESTATEMENT_H
