/*
 * Gives tests real files to work with and checks C text with the compiler. Failures come back as
 * return values, so the calling test has to check them.
 */
#pragma once

#include "ccompiler.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace TestSupport {

// Writes an executable shell script and returns its path.
inline QString writeScript(const QString& dir, const QString& name, const QString& body)
{
    const QString path = dir + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write("#!/bin/sh\n");
    file.write(body.toUtf8());
    file.write("\n");
    file.close();
    // Without the execute bits the script could not be started by its path.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    return path;
}

inline bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A partial write counts as a failure too.
    return file.write(content) == content.size();
}

// A file that cannot be opened and an empty one both give an empty array.
inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Syntax check of `code` against the stack stub (CCompiler's flags);
// the compiler's messages, empty when it compiled without any.
inline QString compileC(const QString& code, const QStringList& extraArguments = {})
{
    // Deletes the folder when it goes out of scope, which is after the compiler has finished with
    // the source.
    QTemporaryDir dir;
    const QString source = dir.path() + QStringLiteral("/generated.c");
    // The text takes the place of compiler messages, so a failed write cannot pass for code that
    // compiled.
    if (!writeFile(source, code.toUtf8()))
        return QStringLiteral("cannot write the C file");
    return CCompiler::syntaxErrors({ source }, {}, extraArguments);
}

} // namespace TestSupport
