#ifndef CONSOLESTATEMENT_H
#define CONSOLESTATEMENT_H

#include <QString>
#include <QStringList>

class ObjectDataBase;

// A statement typed by the user (the debug console), run through the
// database's central execution on the calling (owner) thread's connection,
// within bounds: only so many rows and characters of them are shown, a
// single text or blob larger than valueBytes is an error, and the
// statement is stopped once it runs longer than `milliseconds` or makes
// SQLite hold more than `memory` bytes beyond what it held at its start.
// Without writes a statement that is no read is refused unrun and the rest
// runs with the connection in query-only mode. fts3_tokenizer and
// load_extension are refused in every run, and printf and format repeat no
// character beyond the value bound (ConsolePrintf). The connection's
// settings are as before once the run is over, except that its printf and
// format stay those of ConsolePrintf.
struct ConsoleLimits
{
    int rows = 1000;
    qint64 characters = 256 * 1024;
    int valueBytes = 1024 * 1024;
    int milliseconds = 5000;
    qint64 memory = 32 * 1024 * 1024;
};

class ConsoleStatement
{
public:
    using Limits = ConsoleLimits;

    struct Result
    {
        // Ran without an error; a run cut at the rows or characters shown
        // counts as ran.
        bool ok = false;
        // One line per row, made of its first ten values at most, each
        // followed by a blank; or the error text.
        QStringList lines;
        // Why the run or what it shows ended early; empty when complete.
        QString stop;
        // A statement that may have changed the project ran.
        bool wrote = false;
    };

    static Result run(ObjectDataBase* database, const QString& statement, bool allowWrites,
                      const Limits& limits = Limits());
};

#endif // CONSOLESTATEMENT_H
