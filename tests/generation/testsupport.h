#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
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
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    return path;
}

inline bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(content) == content.size();
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Runs gcc -std=gnu99 -Wall -fsyntax-only on `code` against the stack stub;
// returns the compiler's messages (empty when it compiled without any).
inline QString compileC(const QString& code, const QStringList& extraArguments = {})
{
    QTemporaryDir dir;
    const QString source = dir.path() + QStringLiteral("/generated.c");
    if (!writeFile(source, code.toUtf8()))
        return QStringLiteral("cannot write the C file");
    QProcess gcc;
    QStringList arguments { QStringLiteral("-std=gnu99"), QStringLiteral("-Wall"), QStringLiteral("-fsyntax-only"),
                            QStringLiteral("-I"), QStringLiteral(OZL_STACK_STUB) };
    arguments << extraArguments << source;
    gcc.start(QStringLiteral("gcc"), arguments);
    if (!gcc.waitForFinished(60000))
        return QStringLiteral("gcc did not run: ") + gcc.errorString();
    const QString messages = QString::fromLocal8Bit(gcc.readAllStandardError());
    if (gcc.exitStatus() != QProcess::NormalExit || gcc.exitCode() != 0)
        return messages.isEmpty() ? QStringLiteral("gcc failed") : messages;
    return messages;
}

} // namespace TestSupport
