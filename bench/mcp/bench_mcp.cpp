// Times tools/call requests through `ozl_cli --mcp` over its standard
// streams: a project with 1,000 PGNs (10,000 SPNs) on one J1939 line, then
// get_pgn on each PGN in a row. Reports the median and the 99th percentile
// of the time from writing a request to reading its response.
//
//   bench_mcp [requests]     (default: 1000)

#include "benchfill.h"
#include "objectdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString kCli = QStringLiteral(OZL_BINARY_DIR "/bin/ozl_cli");

bool makeProject(const QString& path)
{
    ObjectDataBase db;
    if (!db.createNewDataBase())
        return false;
    if (!db.existsNode(0) && !db.addNode(0, ObjectDataBase::NODE_DATA_T{}))
        return false;
    return db.setGeneralSetting(QStringLiteral("line0type"), QStringLiteral("2"))
           && benchfill::fillPgns(db, 0, 1, benchfill::Texts::Unique) && db.saveDatabase(path);
}

// Writes one request and waits for its response line.
bool roundTrip(QProcess& server, const QJsonObject& request, QByteArray* response)
{
    server.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    while (!server.canReadLine()) {
        if (!server.waitForReadyRead(30000))
            return false;
    }
    *response = server.readLine();
    return true;
}

QJsonObject toolCall(int id, const QString& tool, const QJsonObject& arguments)
{
    return QJsonObject{{"jsonrpc", "2.0"},
                       {"id", id},
                       {"method", "tools/call"},
                       {"params", QJsonObject{{"name", tool}, {"arguments", arguments}}}};
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[at];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Varnafold"));
    QStandardPaths::setTestModeEnabled(true);
    const int requests = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;

    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("bench_mcp.pxap"));
    QElapsedTimer timer;
    timer.start();
    if (!makeProject(project)) {
        std::fprintf(stderr, "cannot build the project\n");
        return 1;
    }
    std::printf("project with %d PGNs built in %lld ms\n", benchfill::PgnsPerScale, timer.elapsed());

    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(kCli, {QStringLiteral("--mcp")});
    if (!server.waitForStarted(30000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(kCli));
        return 1;
    }
    QByteArray response;
    timer.restart();
    if (!roundTrip(server, toolCall(0, QStringLiteral("open_project"), {{"path", project}}), &response)
        || QJsonDocument::fromJson(response).object().value("result").toObject().value("isError").toBool()) {
        std::fprintf(stderr, "open_project failed: %s\n", response.constData());
        return 1;
    }
    std::printf("open_project: %lld ms\n", timer.elapsed());

    std::vector<double> times;
    times.reserve(size_t(requests));
    for (int i = 0; i < requests; ++i) {
        const int pgn = i % benchfill::PgnsPerScale;
        const QString direction =
            benchfill::directionOf(pgn) == ObjectDataBase::DirectionTransmit ? QStringLiteral("Transmit")
                                                                              : QStringLiteral("Receive");
        const QJsonObject request = toolCall(
            i + 1, QStringLiteral("get_pgn"), {{"line", 0}, {"pgn", 0x10000 + pgn}, {"direction", direction}});
        QElapsedTimer one;
        one.start();
        if (!roundTrip(server, request, &response)) {
            std::fprintf(stderr, "no response to request %d\n", i + 1);
            return 1;
        }
        times.push_back(double(one.nsecsElapsed()) / 1e6);
        const QJsonObject answer = QJsonDocument::fromJson(response).object();
        if (answer.value("id").toInt() != i + 1 || answer.value("result").toObject().value("isError").toBool()) {
            std::fprintf(stderr, "unexpected response to request %d: %s\n", i + 1, response.constData());
            return 1;
        }
    }
    server.closeWriteChannel();
    server.waitForFinished(30000);

    std::printf("%d get_pgn requests: median %.3f ms, 99th percentile %.3f ms, max %.3f ms\n", requests,
                percentile(times, 0.5), percentile(times, 0.99), percentile(times, 1.0));
    return 0;
}
