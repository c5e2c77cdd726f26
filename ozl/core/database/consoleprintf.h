#ifndef CONSOLEPRINTF_H
#define CONSOLEPRINTF_H

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

// SQLite's printf and format for the statements typed by the user, on a
// connection of their own: SQLite repeats a "%c" as often as its precision
// asks, seconds for a large one, beyond any progress handler and without
// stopping at the length limit, and answers NULL when the result exceeds
// the limit. Here such a precision, and a result beyond the length limit of
// the calling connection, fail as too big (SQLITE_TOOBIG) at once; every
// other call gives what SQLite's own functions give. Installed on a
// connection, the functions stay until it is closed (SQLite cannot give the
// built-in ones back).
class ConsolePrintf
{
public:
    // False when the functions cannot be made (no memory).
    static bool install(sqlite3* connection);

    // Whether a printf format and its arguments (argv[0] the format) repeat
    // a character more than `limit` times.
    static bool repeatsBeyond(sqlite3_value** argv, int argc, long long limit);

private:
    explicit ConsolePrintf(sqlite3* side) : mSide(side) {}
    ~ConsolePrintf();
    ConsolePrintf(const ConsolePrintf&) = delete;
    ConsolePrintf& operator=(const ConsolePrintf&) = delete;

    static void call(sqlite3_context* context, int argc, sqlite3_value** argv);
    static void destroy(void* data);
    void evaluate(sqlite3_context* context, int argc, sqlite3_value** argv);

    sqlite3* mSide = nullptr;
};

#endif // CONSOLEPRINTF_H
