// Times MCP tools/call requests.
//
// 1. Through `ozl_cli --mcp` over its standard streams: a project with 1,000
//    PGNs (10,000 SPNs) on one J1939 line, then get_pgn on each PGN in a row
//    (the time from writing a request to reading its response).
// 2. In this process, on the three-line project L (2,000 objects, 1,000
//    PGNs, 1,000 CAN-IDs; the edition with every line type): every read and
//    change tool the server lists, `rounds` times each (the time of
//    handling the request up to its response line), after a first change
//    that checks the whole project; then the profile tools on each profile
//    the server lists (its first read loads it, then `rounds` reads and
//    imports of one of its objects); then the file tools (save, generate,
//    open, import) three times each. It fails when the server lists a tool
//    it does not time.
// Both report the median and the 99th percentile per tool, and each goal
// with its verdict: a read at most 1 ms, list_profile_indices of profile
// 301 at most 1 ms, add_line and delete_line at most 2.5 ms, any other
// change at most 5 ms (medians).
//
//   bench_mcp [requests] [rounds]     (default: 1000 and 50)

#include "benchfill.h"
#include "benchtime.h"
#include "mcpmainapp.h"
#include "objectdatabase.h"
#include "testpaths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace {

const QString kCli = TestPaths::binaryDir() + QStringLiteral("/bin/ozl_cli");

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

// ---- the tools on L, in this process -----------------------------------

bool makeProjectL(const QString& path)
{
    ObjectDataBase db;
    return db.createNewDataBase() && benchfill::fillThreeLines(db, 2000, 1000, 1000) && db.saveDatabase(path);
}

// Handles one request; the response line lands in `output`.
struct InProcessServer
{
    MCPMainApp app{QStringList{QStringLiteral("ozl_cli"), QStringLiteral("--mcp")}};
    QBuffer output;
    int nextId = 1;

    InProcessServer()
    {
        output.open(QIODevice::ReadWrite);
        app.setOutputDevice(&output);
    }

    // The reply text; false when the tool reported an error or the request
    // was refused (the error's message is the text then).
    bool call(const QString& tool, const QJsonObject& arguments, double* ms, QString* text)
    {
        // Emptied with its memory kept, as a pipe's buffer is.
        output.buffer().resize(0);
        output.seek(0);
        const QJsonObject request = toolCall(nextId++, tool, arguments);
        QElapsedTimer timer;
        timer.start();
        app.handleRequest(request);
        *ms = double(timer.nsecsElapsed()) / 1e6;
        const QJsonObject response = QJsonDocument::fromJson(output.buffer()).object();
        if (!response.contains(QLatin1String("result"))) {
            *text = response.value("error").toObject().value("message").toString();
            return false;
        }
        const QJsonObject result = response.value("result").toObject();
        *text = result.value("content").toArray().at(0).toObject().value("text").toString();
        return !result.value("isError").toBool();
    }
};

// The goal of a tool's median, in ms.
double goalOf(const QString& tool, bool read)
{
    if (tool == QLatin1String("add_line") || tool == QLatin1String("delete_line"))
        return 2.5;
    return read ? 1.0 : 5.0;
}

// One step of a round: a tool and the arguments of a round.
enum Kind { Read, Change };
struct Step
{
    QString tool;
    Kind kind;
    std::function<QJsonObject(int round)> arguments;
};
using Times = std::map<QString, std::vector<double>>;

// One round: every tool once, on keys of its own round. Reads answer from
// the project or a profile; changes write and check the project.
std::vector<Step> toolSteps()
{
    const QJsonValue tx = QStringLiteral("Transmit");
    // A transmit PGN of line 1 (odd numbers transmit) and its fourth SPN.
    const auto pgnOf = [](int r) { return 2 * (r % 500) + 1; };
    return {
        {"list_lines", Read, [=](int) { return QJsonObject{}; }},
        {"get_line", Read, [=](int r) { return QJsonObject{{"line", r % 3}}; }},
        {"check_model", Read, [=](int) { return QJsonObject{}; }},
        {"get_pgn", Read, [=](int r) { return QJsonObject{{"line", 1}, {"pgn", 0x10000 + pgnOf(r)}, {"direction", tx}}; }},
        {"list_pgns", Read, [=](int) { return QJsonObject{{"line", 1}}; }},
        {"list_spns", Read, [=](int r) { return QJsonObject{{"line", 1}, {"pgn", 0x10000 + pgnOf(r)}, {"direction", tx}}; }},
        {"get_spn", Read, [=](int r) {
             return QJsonObject{{"line", 1}, {"pgn", 0x10000 + pgnOf(r)}, {"direction", tx},
                                {"spn", pgnOf(r) * benchfill::SpnsPerPgn + 3}};
         }},
        {"add_pgn", Change, [=](int r) { return QJsonObject{{"line", 1}, {"pgn", 0x30000 + r}, {"direction", tx}, {"name", "Bench"}}; }},
        {"add_spn", Change, [=](int r) {
             return QJsonObject{{"line", 1}, {"pgn", 0x30000 + r}, {"direction", tx}, {"spn", 500000 + r},
                                {"name", "Bench"}, {"dataType", 5}, {"bitSize", 8}, {"varname", QStringLiteral("bench_spn_%1").arg(r)}};
         }},
        {"delete_spn", Change, [=](int r) { return QJsonObject{{"line", 1}, {"pgn", 0x30000 + r}, {"direction", tx}, {"spn", 500000 + r}}; }},
        {"delete_pgn", Change, [=](int r) { return QJsonObject{{"line", 1}, {"pgn", 0x30000 + r}, {"direction", tx}}; }},
        {"get_can_id", Read, [=](int r) { return QJsonObject{{"line", 2}, {"canId", qint64(0x38000000 + pgnOf(r))}, {"direction", tx}}; }},
        {"list_can_ids", Read, [=](int) { return QJsonObject{{"line", 2}}; }},
        {"add_can_id", Change, [=](int r) { return QJsonObject{{"line", 2}, {"canId", 0x500 + r}, {"direction", tx}, {"name", "Bench"}}; }},
        {"add_data_element", Change, [=](int r) {
             return QJsonObject{{"line", 2}, {"canId", 0x500 + r}, {"direction", tx}, {"number", 0}, {"name", "Bench"},
                                {"dataType", 5}, {"bitSize", 8}, {"varname", QStringLiteral("bench_de_%1").arg(r)}};
         }},
        {"delete_data_element", Change, [=](int r) { return QJsonObject{{"line", 2}, {"canId", 0x500 + r}, {"direction", tx}, {"number", 0}}; }},
        {"delete_can_id", Change, [=](int r) { return QJsonObject{{"line", 2}, {"canId", 0x500 + r}, {"direction", tx}}; }},
        {"get_index", Read, [=](int r) { return QJsonObject{{"line", 0}, {"index", 0x2000 + r % 1996}}; }},
        {"get_subindex", Read, [=](int r) { return QJsonObject{{"line", 0}, {"index", 0x2000 + r % 1996}, {"sub", 1}}; }},
        {"list_indices", Read, [=](int) { return QJsonObject{{"line", 0}}; }},
        {"find_indices", Read, [=](int r) { return QJsonObject{{"line", 0}, {"globPattern", QStringLiteral("*array %1*").arg(r % 10)}}; }},
        {"add_index", Change, [=](int r) {
             return QJsonObject{{"line", 0}, {"index", 0x5000 + r}, {"name", "Bench"}, {"objectType", "Record"}, {"dataType", 5}};
         }},
        {"add_subindex", Change, [=](int r) {
             return QJsonObject{{"line", 0}, {"index", 0x5000 + r}, {"sub", 0}, {"name", "Count"}, {"dataType", 5}, {"defaultValue", "0"}};
         }},
        {"set_subindex_value", Change, [=](int r) { return QJsonObject{{"line", 0}, {"index", 0x5000 + r}, {"sub", 0}, {"defaultValue", "1"}}; }},
        {"set_index_name", Change, [=](int r) { return QJsonObject{{"line", 0}, {"index", 0x5000 + r}, {"name", "Bench renamed"}}; }},
        {"delete_subindex", Change, [=](int r) { return QJsonObject{{"line", 0}, {"index", 0x5000 + r}, {"sub", 0}}; }},
        {"copy_index", Change, [=](int r) {
             return QJsonObject{{"srcLine", 0}, {"srcIndex", 0x2000 + r % 1996}, {"destLine", 0}, {"destIndex", 0x6000 + r}};
         }},
        {"delete_index", Change, [=](int r) { return QJsonObject{{"line", 0}, {"index", 0x5000 + r}}; }},
        {"delete_index", Change, [=](int r) { return QJsonObject{{"line", 0}, {"index", 0x6000 + r}}; }},
        {"add_line", Change, [=](int r) { return QJsonObject{{"line", 100 + r % 100}, {"lineType", "RawCAN"}}; }},
        {"delete_line", Change, [=](int r) { return QJsonObject{{"line", 100 + r % 100}}; }},
        {"list_profiles", Read, [=](int) { return QJsonObject{}; }},
        {"list_profile_indices", Read, [=](int) { return QJsonObject{{"profile", "402"}}; }},
        {"get_profile_index", Read, [=](int) { return QJsonObject{{"profile", "402"}, {"index", 0x6040}}; }},
        {"import_profile_indices", Change, [=](int) {
             return QJsonObject{{"profile", "402"}, {"line", 0}, {"indices", QJsonArray{0x6040}}};
         }},
        {"delete_index", Change, [=](int) { return QJsonObject{{"line", 0}, {"index", 0x6040}}; }},
    };
}

// The open of L, then the first change after it, which checks the whole
// project (the later ones check again only what changed).
bool openL(InProcessServer& server, const QString& project)
{
    double ms = 0;
    QString text;
    if (!server.call(QStringLiteral("open_project"), {{"path", project}}, &ms, &text)) {
        std::fprintf(stderr, "open_project failed: %s\n", qPrintable(text));
        return false;
    }
    std::printf("open_project: %.1f ms\n", ms);
    for (const char* tool : {"add_pgn", "delete_pgn"}) {
        QJsonObject arguments{{"line", 1}, {"pgn", 0x3FFFF}, {"direction", "Transmit"}};
        if (std::strcmp(tool, "add_pgn") == 0)
            arguments.insert(QStringLiteral("name"), QStringLiteral("First"));
        if (!server.call(QLatin1String(tool), arguments, &ms, &text)) {
            std::fprintf(stderr, "%s failed: %s\n", tool, qPrintable(text));
            return false;
        }
        std::printf("%s%s: %.1f ms\n", tool, std::strcmp(tool, "add_pgn") == 0 ? " (first change after the open)" : "", ms);
    }
    return true;
}

// `rounds` rounds of the steps, then each tool's median against its goal:
// the number of goals missed, -1 when a tool failed.
int timeRounds(InProcessServer& server, const std::vector<Step>& steps, int rounds, Times& times)
{
    double ms = 0;
    QString text;
    // The profile read once before the rounds (the server keeps the last one).
    if (!server.call(QStringLiteral("list_profile_indices"), {{"profile", "402"}}, &ms, &text)) {
        std::fprintf(stderr, "list_profile_indices failed: %s\n", qPrintable(text));
        return -1;
    }
    std::printf("list_profile_indices (first, loads the profile): %.1f ms\n", ms);
    for (int round = 0; round < rounds; ++round) {
        for (const Step& step : steps) {
            // The checks of L find what L lacks: their answer is a report.
            if (!server.call(step.tool, step.arguments(round), &ms, &text) && step.tool != QLatin1String("check_model")) {
                std::fprintf(stderr, "%s failed in round %d: %s\n", qPrintable(step.tool), round, qPrintable(text));
                return -1;
            }
            times[step.tool].push_back(ms);
        }
    }
    std::printf("%d rounds on L (goal: median of a read <= 1 ms, of add_line and delete_line <= 2.5 ms, of another "
                "change <= 5 ms):\n%-24s %-7s %10s %10s %10s %8s  %s\n",
                rounds, "tool", "kind", "median ms", "p99 ms", "max ms", "goal ms", "verdict");
    int missed = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        const QString& tool = steps[i].tool;
        if (std::any_of(steps.begin(), steps.begin() + long(i), [&](const Step& step) { return step.tool == tool; }))
            continue;
        const std::vector<double>& t = times[tool];
        const double median = percentile(t, 0.5);
        const double goal = goalOf(tool, steps[i].kind == Read);
        const bool met = median <= goal;
        missed += met ? 0 : 1;
        std::printf("%-24s %-7s %10.3f %10.3f %10.3f %8.1f  %s\n", qPrintable(tool),
                    steps[i].kind == Read ? "read" : "change", median, percentile(t, 0.99), percentile(t, 1.0), goal,
                    met ? "met" : "MISSED");
    }
    for (const char* tool : {"add_line", "delete_line"}) {
        const QString name = QLatin1String(tool);
        benchtime::printGoal(qPrintable(name + QStringLiteral(" on L (median)")), percentile(times[name], 0.5), 2.5, "ms");
    }
    return missed;
}

// One profile: its first read loads it (the server keeps the last one
// read), then reads and an import of one of its objects into line 0, which
// is deleted again. 1 when a goal was missed, -1 when a tool failed.
int timeProfile(InProcessServer& server, const QString& profile, const QSet<int>& lineZero, int rounds, Times& times)
{
    double ms = 0;
    QString text;
    if (!server.call(QStringLiteral("list_profile_indices"), {{"profile", profile}}, &ms, &text)) {
        std::fprintf(stderr, "list_profile_indices of %s failed: %s\n", qPrintable(profile), qPrintable(text));
        return -1;
    }
    const double loadMs = ms;
    const QJsonArray entries = QJsonDocument::fromJson(text.toUtf8()).array();
    // An object line 0 of L does not have.
    int index = -1;
    for (const QJsonValue& entry : entries) {
        const int number = entry.toObject().value("indexDec").toInt();
        if (!lineZero.contains(number)) {
            index = number;
            break;
        }
    }
    if (index < 0) {
        std::fprintf(stderr, "profile %s has no object to import\n", qPrintable(profile));
        return -1;
    }
    std::vector<double> lists, gets, imports;
    const auto timed = [&](const char* tool, const QJsonObject& arguments, std::vector<double>& into) {
        if (!server.call(QLatin1String(tool), arguments, &ms, &text)) {
            std::fprintf(stderr, "%s on profile %s failed: %s\n", tool, qPrintable(profile), qPrintable(text));
            return false;
        }
        into.push_back(ms);
        return true;
    };
    for (int round = 0; round < rounds; ++round) {
        if (!timed("list_profile_indices", {{"profile", profile}}, lists)
            || !timed("get_profile_index", {{"profile", profile}, {"index", index}}, gets)
            || !timed("import_profile_indices", {{"profile", profile}, {"line", 0}, {"indices", QJsonArray{index}}},
                      imports)
            || !timed("delete_index", {{"line", 0}, {"index", index}}, times[QStringLiteral("delete_index")]))
            return -1;
    }
    const double list = percentile(lists, 0.5);
    const double get = percentile(gets, 0.5);
    const double imported = percentile(imports, 0.5);
    const bool met = list <= 1.0 && get <= 1.0 && imported <= 5.0;
    std::printf("%-8s %7lld %9.1f | %10.3f %10.3f %10.3f | %s\n", qPrintable(profile), qlonglong(entries.size()),
                loadMs, list, get, imported, met ? "met" : "MISSED");
    if (profile == QLatin1String("301"))
        benchtime::printGoal("list_profile_indices of profile 301 (median)", list, 1.0, "ms");
    return met ? 0 : 1;
}

// Every profile the server lists (timeProfile): the goals missed, -1 when a
// tool failed.
int timeProfiles(InProcessServer& server, int rounds, Times& times)
{
    double ms = 0;
    QString text;
    if (!server.call(QStringLiteral("list_profiles"), {}, &ms, &text)) {
        std::fprintf(stderr, "list_profiles failed: %s\n", qPrintable(text));
        return -1;
    }
    const QJsonArray profiles = QJsonDocument::fromJson(text.toUtf8()).array();
    if (!server.call(QStringLiteral("list_indices"), {{"line", 0}}, &ms, &text)) {
        std::fprintf(stderr, "list_indices failed: %s\n", qPrintable(text));
        return -1;
    }
    QSet<int> lineZero;
    for (const QJsonValue& entry : QJsonDocument::fromJson(text.toUtf8()).array())
        lineZero.insert(entry.toObject().value("indexDec").toInt());
    std::printf("profiles, %d rounds each (goal: list_profile_indices and get_profile_index <= 1 ms, of profile 301 "
                "too; import_profile_indices <= 5 ms):\n%-8s %7s %9s | %10s %10s %10s | %s\n",
                rounds, "profile", "objects", "load ms", "list ms", "get ms", "import ms", "verdict");
    int missed = 0;
    for (const QJsonValue& value : profiles) {
        const int result = timeProfile(server, value.toString(), lineZero, rounds, times);
        if (result < 0)
            return -1;
        missed += result;
    }
    return missed;
}

// The file tools: open, import, generate and save.
std::vector<Step> fileSteps(const QString& project, const QString& eds, const QString& output)
{
    return {
        {"save_project", Change, [](int) { return QJsonObject{}; }},
        {"generate", Change, [output](int) { return QJsonObject{{"outputPath", output}}; }},
        {"open_project", Change, [project](int) { return QJsonObject{{"path", project}}; }},
        {"import_file", Change, [eds](int) { return QJsonObject{{"path", eds}}; }},
    };
}

bool writeEds(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly)
        && file.write("[FileInfo]\nFileVersion=1\n\n[DeviceInfo]\nVendorName=Bench\n\n[MandatoryObjects]\n"
                      "SupportedObjects=1\n1=0x1000\n\n[1000]\nParameterName=Device type\nObjectType=0x7\n"
                      "DataType=0x0007\nAccessType=ro\nDefaultValue=0\n")
        >= 0;
}

// A few rounds of each file step, after the others (an import replaces the
// objects of line 0).
void timeFileTools(InProcessServer& server, const std::vector<Step>& steps)
{
    constexpr int FileRounds = 3;
    double ms = 0;
    QString text;
    std::printf("file tools on L, %d rounds:\n%-24s %10s %10s  %s\n", FileRounds, "tool", "median ms", "max ms", "answer");
    for (const Step& step : steps) {
        std::vector<double> t;
        bool ok = true;
        for (int round = 0; round < FileRounds; ++round) {
            ok = server.call(step.tool, step.arguments(round), &ms, &text) && ok;
            t.push_back(ms);
        }
        std::printf("%-24s %10.1f %10.1f  %s\n", qPrintable(step.tool), percentile(t, 0.5), percentile(t, 1.0),
                    ok ? "ok" : qPrintable(text.section(QLatin1Char('\n'), 0, 1)));
    }
}

// The tools the server lists that no step times.
QStringList untimedTools(InProcessServer& server, const std::vector<Step>& steps, const std::vector<Step>& files)
{
    QStringList untimed;
    for (const QJsonValue& tool : server.app.toolList()) {
        const QString name = tool.toObject().value(QLatin1String("name")).toString();
        const auto timed = [&](const Step& step) { return step.tool == name; };
        if (std::none_of(steps.begin(), steps.end(), timed) && std::none_of(files.begin(), files.end(), timed))
            untimed << name;
    }
    return untimed;
}

int runToolsOnL(int rounds)
{
    QCoreApplication::setApplicationName(QStringLiteral("CAN Varnafold"));
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("L.pxap"));
    QElapsedTimer timer;
    timer.start();
    if (!makeProjectL(project)) {
        std::fprintf(stderr, "cannot build L\n");
        return 1;
    }
    std::printf("\nproject L built in %lld ms\n", timer.elapsed());

    InProcessServer server;
    if (!openL(server, project))
        return 1;
    const std::vector<Step> steps = toolSteps();
    Times times;
    const int toolsMissed = timeRounds(server, steps, rounds, times);
    if (toolsMissed < 0)
        return 1;
    const int profilesMissed = timeProfiles(server, rounds, times);
    if (profilesMissed < 0)
        return 1;
    std::printf("goals missed: %d (tools on L and profiles; load average %.2f)\n", toolsMissed + profilesMissed,
                benchtime::loadAverage());

    const QString eds = dir.filePath(QStringLiteral("bench.eds"));
    if (!writeEds(eds))
        return 1;
    const QString output = dir.filePath(QStringLiteral("generated"));
    QDir().mkpath(output);
    const std::vector<Step> files = fileSteps(project, eds, output);
    timeFileTools(server, files);

    // Every tool the server lists is timed above.
    const QStringList untimed = untimedTools(server, steps, files);
    if (!untimed.isEmpty()) {
        std::printf("not timed: %s\n", qPrintable(untimed.join(QStringLiteral(", "))));
        return 1;
    }
    return 0;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Varnafold"));
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const int requests = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;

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
    return runToolsOnL(rounds);
}
