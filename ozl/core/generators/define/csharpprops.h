#ifndef CSHARPPROPS_H
#define CSHARPPROPS_H

#include <QString>
#include <QStringList>

// MSBuild property files that give a C# wrapper project of the stack the
// same conditional-compilation symbols as "gen_define.h".
//
// Reads genDefinePath and writes "Directory.Build.props" and, when the header
// could be read, "gen_define.props" into outputDirectory. True when every
// file it set out to write was written. Runs in the caller's thread.
bool generateCSharpProps(const QString& genDefinePath, const QString& outputDirectory);

namespace CSharpProps {

// The macro names defined by the lines, in the order of their first
// definition, each once.
QStringList extractDefineSymbols(const QStringList& lines);

QStringList buildGenDefineProps(const QStringList& symbols);
QStringList buildDirectoryBuildProps();

bool writePropsFiles(const QStringList& symbols, bool writeDefineProps, QString outputDirectory);

// Writes the lines joined by "\n" (no line end after the last one) as UTF-8.
// The file is replaced only by a completely written one.
bool writeTextLines(const QString& filePath, const QStringList& lines);

} // namespace CSharpProps

#endif // CSHARPPROPS_H
