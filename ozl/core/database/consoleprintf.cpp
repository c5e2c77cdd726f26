/*
 * Replaces printf and format on a connection by functions that refuse oversized "%c" precisions
 * and leave the formatting to an in-memory side connection. SQLite enters through call(), which
 * finds the object in the user data; evaluate() scans the format, binds the arguments on the side
 * connection and passes its value or error back. Each of the two names gets an object and a side
 * connection of its own.
 */
#include "consoleprintf.h"

#include <QByteArray>

#include <sqlite3.h>

#include <cstring>

namespace {

// Conversions of SQLite's printf that take an argument of their own; the
// others ("%", "n") take none.
const char kTakesArgument[] = "dsgzqQwcouxXfeEGipr";

} // namespace

ConsolePrintf::~ConsolePrintf()
{
    // The close succeeds only with no statement left open; evaluate() finalizes its own before it
    // returns.
    sqlite3_close(mSide);
}

bool ConsolePrintf::install(sqlite3* connection)
{
    for (const char* name : {"printf", "format"}) {
        sqlite3* side = nullptr;
        // The side connection keeps SQLite's built-in printf, so the call made in evaluate() does
        // not come back here.
        if (sqlite3_open_v2(":memory:", &side, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) != SQLITE_OK) {
            // A failed open may still hand back a connection, which has to be closed as well.
            sqlite3_close(side);
            return false;
        }
        // The connection owns each copy: it destroys one when it is
        // replaced, when it closes, or when it cannot be made.
        if (sqlite3_create_function_v2(connection, name, -1, SQLITE_UTF8, new ConsolePrintf(side),
                                       &ConsolePrintf::call, nullptr, nullptr, &ConsolePrintf::destroy)
            != SQLITE_OK)
            return false;
    }
    return true;
}

void ConsolePrintf::destroy(void* data)
{
    delete static_cast<ConsolePrintf*>(data);
}

bool ConsolePrintf::repeatsBeyond(sqlite3_value** argv, int argc, long long limit)
{
    const auto* f = argc > 0 ? sqlite3_value_text(argv[0]) : nullptr;
    if (!f)
        return false;
    int next = 1;
    // Reads a width or precision, where "*" uses up an argument. Digits stop counting once the
    // value is past the limit, which prevents overflow: with limit 1000, "12345" stays at 1234.
    const auto number = [&](long long* value) {
        if (*f == '*') {
            const sqlite3_int64 given = next < argc ? sqlite3_value_int64(argv[next++]) : 0;
            *value = given < 0 ? -given : given;
            ++f;
            return;
        }
        *value = 0;
        for (; *f >= '0' && *f <= '9'; ++f)
            *value = *value > limit ? *value : *value * 10 + (*f - '0');
    };
    while ((f = reinterpret_cast<const unsigned char*>(std::strchr(reinterpret_cast<const char*>(f), '%')))) {
        ++f;
        // *f is tested first because strchr also finds the terminating zero.
        while (*f && std::strchr("-+ #!0,", *f))
            ++f;
        long long width = 0;
        // The width is read only to step over its digits and to use up the argument of a "*".
        number(&width);
        long long precision = 0;
        if (*f == '.') {
            ++f;
            number(&precision);
        }
        while (*f == 'l')
            ++f;
        if (!*f)
            break;
        if (*f == 'c' && precision > limit)
            return true;
        // Keeps the argument index in step: in "%d %.*c" the d uses argument 1, the star 2 and the
        // c 3.
        if (std::strchr(kTakesArgument, *f))
            ++next;
        // Steps past the conversion character, so the second sign of "%%" does not start another
        // conversion.
        ++f;
    }
    return false;
}

void ConsolePrintf::call(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    static_cast<ConsolePrintf*>(sqlite3_user_data(context))->evaluate(context, argc, argv);
}

void ConsolePrintf::evaluate(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    // A new value of -1 reads the limit without changing it.
    const int limit = sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1);
    if (repeatsBeyond(argv, argc, limit)) {
        sqlite3_result_error_toobig(context);
        return;
    }
    // Copied on each call, as the caller's limit may have changed since the last one.
    sqlite3_limit(mSide, SQLITE_LIMIT_LENGTH, limit);
    QByteArray text = "select printf(";
    for (int i = 0; i < argc; ++i)
        text += i == 0 ? "?" : ",?";
    text += ')';
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(mSide, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) {
        sqlite3_result_error(context, sqlite3_errmsg(mSide), -1);
        return;
    }
    for (int i = 0; i < argc; ++i)
        sqlite3_bind_value(statement, i + 1, argv[i]);
    const int step = sqlite3_step(statement);
    if (step != SQLITE_ROW) {
        const int error = sqlite3_errcode(mSide);
        if (error == SQLITE_NOMEM)
            sqlite3_result_error_nomem(context);
        else if (error == SQLITE_TOOBIG)
            sqlite3_result_error_toobig(context);
        else
            sqlite3_result_error(context, sqlite3_errmsg(mSide), -1);
    } else if (sqlite3_column_type(statement, 0) == SQLITE_NULL && argc > 0
               && sqlite3_value_type(argv[0]) != SQLITE_NULL) {
        // NULL from a format: the result did not fit the length limit.
        sqlite3_result_error_toobig(context);
    } else {
        // The value is copied into the result, so this must come before the statement is
        // finalized.
        sqlite3_result_value(context, sqlite3_column_value(statement, 0));
    }
    sqlite3_finalize(statement);
}
