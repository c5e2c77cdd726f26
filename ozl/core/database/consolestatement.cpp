/*
 * Runs one typed statement within limits and reports its rows, its error and why it ended early.
 * run() turns away statements that are no reads while writes are off, makes the connection
 * query-only and then executes and reads while a ConsoleBounds object holds the SQLite settings in
 * place. The progress handler and the authorizer can only answer with a code, so they leave the
 * reason in a shared ConsoleWatch, from which run() picks the message. Without OZL_SQLITE_DIRECT
 * the limits on time, memory and value size and the function refusals do not apply.
 */
#include "consolestatement.h"

#include "changebatch.h"
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#ifdef OZL_SQLITE_DIRECT
#include "consoleprintf.h"

#include <sqlite3.h>
#endif

namespace {

// Gives the messages one translation context; a text without a translation comes back unchanged.
QString consoleTr(const char* text)
{
    return QCoreApplication::translate("ConsoleStatement", text);
}

// The limit at which the progress handler ended the run; None lets it go on.
enum class ConsoleStop { None, Time, Memory };

#ifdef OZL_SQLITE_DIRECT

// What the progress handler watches during one run, and the function the
// authorizer refused.
struct ConsoleWatch
{
    const ConsoleStatement::Limits* limits = nullptr;
    QElapsedTimer timer;
    // A baseline is needed because sqlite3_memory_used() counts the whole process, not one
    // statement.
    sqlite3_int64 startMemory = 0;
    ConsoleStop stop = ConsoleStop::None;
    QString refused;
};

// Functions that reach beyond the project: fts3_tokenizer hands out and
// takes the addresses of code (a wrong one crashes the program at the next
// use of the tokenizer), load_extension loads a library. Neither runs from
// the console, with or without writes.
int consoleAuthorize(void* data, int action, const char*, const char* function, const char*, const char*)
{
    // For SQLITE_FUNCTION the second text carries the function's name; other actions pass.
    if (action != SQLITE_FUNCTION || !function)
        return SQLITE_OK;
    for (const char* refused : {"fts3_tokenizer", "load_extension"}) {
        if (sqlite3_stricmp(function, refused) == 0) {
            // The name is noted for the message of run(); SQLITE_DENY itself makes the preparation
            // of the statement fail.
            static_cast<ConsoleWatch*>(data)->refused = QString::fromLatin1(refused);
            return SQLITE_DENY;
        }
    }
    return SQLITE_OK;
}

int consoleProgress(void* data)
{
    // A non-zero answer interrupts the statement. Time is tested first and so wins when both
    // limits are passed; with 5000 ms, 5000 elapsed goes on and 5001 stops.
    auto* watch = static_cast<ConsoleWatch*>(data);
    if (watch->timer.elapsed() > watch->limits->milliseconds)
        watch->stop = ConsoleStop::Time;
    else if (sqlite3_memory_used() - watch->startMemory > watch->limits->memory)
        watch->stop = ConsoleStop::Memory;
    return watch->stop == ConsoleStop::None ? 0 : 1;
}

sqlite3* consoleConnection(const QSqlDatabase& database)
{
    // The type name is compared before the cast, since another driver keeps a different handle.
    // Null then leaves ConsoleBounds without effect.
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// The length limit, the progress handler, the authorizer and the switched
// off fts3 tokenizer of one run, taken back at its end. The console's printf
// stays (ConsolePrintf).
class ConsoleBounds
{
public:
    ConsoleBounds(sqlite3* connection, ConsoleWatch& watch, int valueBytes) : mConnection(connection)
    {
        if (!mConnection)
            return;
        watch.startMemory = sqlite3_memory_used();
        watch.timer.start();
        // sqlite3_limit() returns the former value, which the destructor puts back.
        mLength = sqlite3_limit(mConnection, SQLITE_LIMIT_LENGTH, valueBytes);
        // The handler is called about every 1000 steps of SQLite's virtual machine, so the limits
        // are noticed with a small delay.
        sqlite3_progress_handler(mConnection, 1000, &consoleProgress, &watch);
        // The value -1 only reads the setting; it must be saved before the next call switches it
        // off.
        sqlite3_db_config(mConnection, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, -1, &mTokenizer);
        sqlite3_db_config(mConnection, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
        sqlite3_set_authorizer(mConnection, &consoleAuthorize, &watch);
        ConsolePrintf::install(mConnection);
    }
    ~ConsoleBounds()
    {
        if (!mConnection)
            return;
        // Handler and authorizer hold the address of the watch, so both must be removed while it
        // still exists.
        sqlite3_set_authorizer(mConnection, nullptr, nullptr);
        sqlite3_db_config(mConnection, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, mTokenizer, nullptr);
        sqlite3_progress_handler(mConnection, 0, nullptr, nullptr);
        sqlite3_limit(mConnection, SQLITE_LIMIT_LENGTH, mLength);
    }
    ConsoleBounds(const ConsoleBounds&) = delete;
    ConsoleBounds& operator=(const ConsoleBounds&) = delete;

private:
    sqlite3* mConnection = nullptr;
    int mLength = 0;
    int mTokenizer = 0;
};

// Whether the statement of an executed query may write; true when unknown.
bool consoleWrites(const QSqlQuery& query)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return true;
    sqlite3_stmt* statement = *static_cast<sqlite3_stmt* const*>(handle.constData());
    // SQLite judges the prepared program, not the text, so a "with" that leads into an insert
    // counts as writing.
    return !statement || !sqlite3_stmt_readonly(statement);
}

#endif

} // namespace

ConsoleStatement::Result ConsoleStatement::run(ObjectDataBase* database, const QString& statement, bool allowWrites,
                                               const Limits& limits)
{
    Result result;
    if (!database)
        return result;
    // Judged by the text alone, before anything reaches the database.
    if (!allowWrites && !ChangeBatch::isReadingStatement(statement)) {
        result.lines << consoleTr("Refused: only reading statements run while writes are off.");
        return result;
    }
    QSqlQuery mode = database->newQuery();
    // Query-only mode stops writes that the text test lets through, such as a "with" that leads
    // into an insert.
    if (!allowWrites && !database->queryExec(mode, QStringLiteral("PRAGMA query_only = 1"))) {
        result.lines << consoleTr("Refused: no read-only mode.");
        return result;
    }

    // These outlive the block below, where the watch ends, and carry its findings to the choice of
    // message.
    ConsoleStop stopped = ConsoleStop::None;
    bool tooBig = false;
    QString refused;
    {
#ifdef OZL_SQLITE_DIRECT
        ConsoleWatch watch;
        watch.limits = &limits;
        // Stands between watch and query on purpose: destruction runs backwards, so the query goes
        // first, then the settings are restored, then the watch ends.
        const ConsoleBounds bounds(consoleConnection(database->connection()), watch, limits.valueBytes);
#endif
        QSqlQuery query = database->newQuery();
        // Forward-only keeps rows already read from being cached, which would add memory for a
        // long result.
        query.setForwardOnly(true);
        result.ok = database->queryExec(query, statement);
        if (result.ok) {
#ifdef OZL_SQLITE_DIRECT
            result.wrote = allowWrites && consoleWrites(query);
#else
            result.wrote = allowWrites;
#endif
            qint64 shown = 0;
            while (query.next()) {
                // Tested only after another row was found: with a limit of 1000, exactly 1000 rows
                // count as complete and the 1001st sets the message.
                if (result.lines.size() >= limits.rows) {
                    result.stop = consoleTr("Only the first %1 rows are shown.").arg(limits.rows);
                    break;
                }
                QString line;
                const QSqlRecord record = query.record();
                for (int column = 0; column < 10 && column < record.count(); ++column)
                    line += query.value(column).toString() + QLatin1Char(' ');
                // With a limit of 100 characters and 90 shown, a line of 20 is cut to 10 and ends
                // the reading.
                if (shown + line.size() > limits.characters) {
                    line.truncate(int(limits.characters - shown));
                    result.lines << line;
                    result.stop = consoleTr("Only the first %1 characters of the rows are shown.").arg(limits.characters);
                    break;
                }
                shown += line.size();
                result.lines << line;
            }
        }
        // A failure while the rows were read ends the run as one before.
        if (query.lastError().isValid()) {
            result.ok = false;
            // Rows read before the failure stay in the list, ahead of the error text.
            result.lines << query.lastError().text();
            tooBig = query.lastError().nativeErrorCode() == QLatin1String("18");  // SQLITE_TOOBIG
        }
        query.finish();
#ifdef OZL_SQLITE_DIRECT
        stopped = watch.stop;
        refused = watch.refused;
#endif
    }
    if (!allowWrites)
        database->queryExec(mode, QStringLiteral("PRAGMA query_only = 0"));

    // The first cause that applies wins and replaces a message about rows or characters. The
    // default limits show as 5000 ms, 32 MB and 1024 KB.
    if (!refused.isEmpty())
        result.stop = consoleTr("Refused: the function %1 does not run in the console.").arg(refused);
    else if (stopped == ConsoleStop::Time)
        result.stop = consoleTr("Stopped: the statement ran longer than %1 ms.").arg(limits.milliseconds);
    else if (stopped == ConsoleStop::Memory)
        result.stop = consoleTr("Stopped: the statement needs more than %1 MB of memory.")
                          .arg(limits.memory / (1024 * 1024));
    else if (tooBig)
        result.stop = consoleTr("Stopped: a value is larger than %1 KB.").arg(limits.valueBytes / 1024);
    return result;
}
