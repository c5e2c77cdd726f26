#include "climainapp.h"
#include "clioutputhandler.h"
#include "cohelper.h"
#include "helper.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

// No Qt diagnostic ever reaches the streams: stdout carries the program's
// output (or, with --mcp, the protocol alone).
void silentMessageHandler(QtMsgType, const QMessageLogContext&, const QString&) {}

int runCommandLine(const QStringList& arguments)
{
    CLIOutputHandler output;
    CLIMainApp app(arguments, &output);
    QObject::connect(&app, &CLIMainApp::finished, QCoreApplication::instance(), &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QTimer::singleShot(10, &app, &CLIMainApp::start);
    QCoreApplication::exec();
    return app.exitCode();
}

int runMcpServer(const QStringList& arguments)
{
    Q_UNUSED(arguments)
    std::fputs("MCP server not available in this build\n", stderr);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(silentMessageHandler);
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Varnafold"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.3.2"));
    QCoreApplication::setOrganizationName(QStringLiteral("brisal"));
    Helper helper(3);
    COHelper coHelper;

    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.contains(QStringLiteral("--mcp")))
        return runMcpServer(arguments);
    return runCommandLine(arguments);
}
