#pragma once

#include <QString>
#include <QStringList>

// gcc on generated C as the tests check it: -std=gnu99 -Wall -Wextra -Werror with
// the given folders and then the stack stub on the include path.
//
//   QString message;
//   QVERIFY2(CCompiler::run(CCompiler::flags({ folder }) << source, &message), qPrintable(message));
//   QVERIFY2(CCompiler::syntaxErrors({ source }, { folder }).isEmpty(), ...);
class CCompiler
{
public:
    // The standard, the warnings and the include folders (`includes`, then
    // the stack stub).
    static QStringList flags(const QStringList& includes = {});
    // Runs gcc with `arguments`; true when it ended with success. `message`
    // gets the compiler's messages, or why it did not run.
    static bool run(const QStringList& arguments, QString* message);
    // -fsyntax-only on `sources` with flags(includes) and `extra`; empty
    // when they compile, else the compiler's messages.
    static QString syntaxErrors(const QStringList& sources, const QStringList& includes = {},
                                const QStringList& extra = {});
};
