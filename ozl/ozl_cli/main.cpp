#include "climainapp.h"
#include "clioutputhandler.h"
#include "cohelper.h"
#include "edition.h"
#include "helper.h"
#include "mcpmainapp.h"
#include "objectdatabase.h"
#include "runtrace.h"
#include "sqlitestatement.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// The command-line mode shows no Qt diagnostic: stdout carries the program's
// own output alone.
void silentMessageHandler(QtMsgType, const QMessageLogContext&, const QString&) {}

// MCP mode: warnings and worse go to standard error, never to stdout.
void mcpMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

int runCommandLine(const QStringList& arguments)
{
    // The process ends after its one run.
    ObjectDataBase::keepDetachedSnapshotsUntilExit();
    CLIOutputHandler output;
    CLIMainApp app(arguments, &output);
    QObject::connect(&app, &CLIMainApp::finished, QCoreApplication::instance(), &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QTimer::singleShot(0, &app, &CLIMainApp::start);
    RunTrace::mark("event loop");
    QCoreApplication::exec();
    RunTrace::mark("event loop done");
    return app.exitCode();
}

int runMcpServer(const QStringList& arguments)
{
    MCPMainApp app(arguments);
    QObject::connect(&app, &MCPMainApp::finished, QCoreApplication::instance(), &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QTimer::singleShot(0, &app, &MCPMainApp::start);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    RunTrace::mark("main");
    if (RunTrace::enabled())
        std::atexit([]() { RunTrace::mark("exit"); });
    qInstallMessageHandler(silentMessageHandler);
    SqliteStatement::leaveMemoryUncounted();
    // The edition before anything reads the application name (settings,
    // profiles, MCP tools); an unknown one is reported by the program run.
    const EditionInfo::Choice edition = EditionInfo::chosen(argc, argv);
    EditionInfo::select(edition.edition);
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3.2"));
    QCoreApplication::setOrganizationName(QStringLiteral("brisal"));
    Helper helper(3);
    COHelper coHelper;

    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.contains(QStringLiteral("--mcp"))) {
        if (!edition.error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(edition.error));
            return RunExitCode::ParameterError;
        }
        qInstallMessageHandler(mcpMessageHandler);
        return runMcpServer(arguments);
    }
    return runCommandLine(arguments);
}
