#pragma once

// What the gen_define.h tests share: running the generator as the
// generation run does, settings in a compact form, and compiling the
// header's per-line lists the way the stack uses them.

#include <QList>
#include <QString>
#include <QStringList>

class ObjectDataBase;

namespace DefineTest {

struct RunResult
{
    bool started = false;
    bool error = false;
    QString errorText;
    QString userSection;
    QStringList warnings;
    QList<int> progress;
};

// The flags the generation run sets from the line types.
struct Lines
{
    bool hasJ1939 = false;
    bool multiProtocol = false;
};

// Runs one generator the way the generation run does and waits for its end.
RunResult runGenerator(ObjectDataBase* db, bool v4, Lines lines, const QString& folder);

// "G:item=value" GeneralSettings, "J:" J1939Settings, "M:" MiscSettings,
// "E:" EnergyBusSettings, "D:" DescriptionSettings.
bool applySettings(ObjectDataBase& db, const QStringList& settings);

QString readText(const QString& path);
bool writeText(const QString& path, const QString& text);
QStringList lines(const QString& text);

// Every line of `once` stands exactly once in the header ("2*<line>":
// twice), and no line starts
// with one of `absent`; otherwise what is wrong.
QString checkLines(const QString& header, const QStringList& once, const QStringList& absent);

// gcc -std=gnu99 -Wall -Wextra -Werror -fsyntax-only on `source` with `folder` and
// the stack stub on the include path; the compiler's messages on failure.
QString compileProblems(const QString& folder, const QString& source);

// A C file that uses every per-line list of the header in an initialiser of
// an array of one element per line, and asserts one element per line for
// the lists the stack indexes by line. `declarations` go in front (the
// node-id functions the header names).
QString stackUseOf(const QString& header, const QString& declarations = QString());

// The generated files go to the project's folder (node 0's output path).
bool generateBesideProject(ObjectDataBase& db);

// A generation of a project file by the console program (build/bin/ozl_cli)
// in a folder: gen_define.h as written there (empty when none was) and the
// program's output; `ran` is false when the program is not built.
struct ConsoleRun
{
    bool ran = false;
    QString header;
    QString output;
};
ConsoleRun generateWithConsole(const QString& project, const QString& folder);

} // namespace DefineTest
