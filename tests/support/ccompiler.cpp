/*
 * Runs gcc as a child process and returns its output as text. flags starts the argument list, run
 * executes it, and syntaxErrors joins the two for a check that writes no object file.
 */
#include "ccompiler.h"
#include "testpaths.h"

#include <QProcess>

QStringList CCompiler::flags(const QStringList& includes)
{
    QStringList arguments { QStringLiteral("-std=gnu99"), QStringLiteral("-Wall"), QStringLiteral("-Wextra"),
                            QStringLiteral("-Werror") };
    for (const QString& folder : includes)
        arguments << QStringLiteral("-I") + folder;
    // gcc searches -I folders in order, so a header in a caller's folder hides a stub of the same
    // name.
    arguments << QStringLiteral("-I") + TestPaths::stackStubDir();
    return arguments;
}

bool CCompiler::run(const QStringList& arguments, QString* message)
{
    QProcess gcc;
    gcc.setProcessChannelMode(QProcess::MergedChannels);
    gcc.start(QStringLiteral("gcc"), arguments);
    // Also false when gcc could not be started. After kill() the second wait lets the child end
    // before the QProcess is destroyed.
    if (!gcc.waitForFinished(60000)) {
        *message = QStringLiteral("gcc did not finish: ") + gcc.errorString();
        gcc.kill();
        gcc.waitForFinished(5000);
        return false;
    }
    *message = QString::fromLocal8Bit(gcc.readAll());
    // The exit code is meaningful only after a normal exit, so a crash is tested for first.
    const bool ok = gcc.exitStatus() == QProcess::NormalExit && gcc.exitCode() == 0;
    if (!ok && message->isEmpty())
        *message = QStringLiteral("gcc failed");
    return ok;
}

QString CCompiler::syntaxErrors(const QStringList& sources, const QStringList& includes, const QStringList& extra)
{
    QString message;
    // run leaves a text on every failure, so an empty result can only mean success; output of a
    // successful run is dropped.
    if (run(flags(includes) << QStringLiteral("-fsyntax-only") << extra << sources, &message))
        return QString();
    return message;
}
