// Times EDS, CSV and DBC imports into a fresh project: a synthetic EDS of a
// growing number of objects (up to 2,000 objects with 4 sub-objects each),
// the same objects as a CSV table, a synthetic J1939 DBC file of about
// 500 KB (357 messages with 2,390 signals) and the real-world e35.eds.
// The DBC file is also loaded by the canmatrix library of the system's
// Python (when it has it), once after each round of ours, so that the two
// alternate; both medians are printed with their ratio.
// Each import runs `rounds` times; the median and the slowest are printed.
// The first DBC import of a process (what a user of the GUI sees) is timed
// in `rounds` processes of this program of their own ("--first-import
// FILE": one import into a new project, its time printed), each followed by
// a load of canmatrix. The goals are printed with their verdicts and the
// load average: the first import at most 0.25 of canmatrix's load, a
// repeated import at most 0.2 (medians).
// Files named on the command line are imported too (".dbc" ones as J1939
// DBC files); with --text-form, the project of each DBC import is saved
// there as text (".pxat"), with its log (".log"), to compare imports of two
// builds.
//
//   bench_import [--rounds N] [--only eds|csv|dbc] [--text-form DIR] [path/to/file.eds|.dbc ...]

#include "benchtime.h"
#include "csvimporter.h"
#include "edsimporter.h"
#include "j1939dbcimporter.h"
#include "objectdatabase.h"
#include "testpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

QByteArray syntheticEds(int objects)
{
    QByteArray text = "[FileInfo]\nFileVersion=1\n\n[DeviceInfo]\nVendorName=Bench\nNrOfRXPDO=4\nNrOfTXPDO=4\n\n"
                      "[MandatoryObjects]\nSupportedObjects=1\n1=0x1000\n\n"
                      "[1000]\nParameterName=Device type\nObjectType=0x7\nDataType=0x0007\nAccessType=ro\n"
                      "DefaultValue=0\n\n";
    QByteArray list = "[ManufacturerObjects]\nSupportedObjects=" + QByteArray::number(objects) + "\n";
    QByteArray body;
    for (int i = 0; i < objects; ++i) {
        const QByteArray index = QByteArray::number(0x2000 + i, 16).toUpper();
        list += QByteArray::number(i + 1) + "=0x" + index + "\n";
        body += "[" + index + "]\nParameterName=Object " + QByteArray::number(i) + "\nObjectType=0x9\nSubNumber=4\n";
        if (i % 10 == 0)
            body += ";;Description of object " + QByteArray::number(i) + "\n";
        body += "\n[" + index + "sub0]\nParameterName=Highest sub-index\nObjectType=0x7\nDataType=0x0005\n"
                "AccessType=ro\nDefaultValue=3\n\n";
        for (int s = 1; s <= 3; ++s) {
            body += "[" + index + "sub" + QByteArray::number(s) + "]\nParameterName=Value " + QByteArray::number(s)
                + "\nObjectType=0x7\nDataType=0x0007\nAccessType=rw\nDefaultValue=" + QByteArray::number(s)
                + "\nPDOMapping=1\n\n";
        }
    }
    return text + list + "\n" + body;
}

QByteArray syntheticCsv(int objects)
{
    QByteArray text = "index,sub,edsname,datatype,access,objectcode,value,description\n";
    for (int i = 0; i < objects; ++i) {
        const QByteArray index = "0x" + QByteArray::number(0x2000 + i, 16);
        text += index + ",0,Object " + QByteArray::number(i) + ",U8,ro,RECORD,3,text\n";
        for (int s = 1; s <= 3; ++s)
            text += index + "," + QByteArray::number(s) + ",Value,U32,rw,,1,\n";
    }
    return text;
}

// J1939 messages 0x18FF0000 + m with six or seven 8-bit signals each, a
// description per message and signal, SPN numbers and cycle times.
QByteArray syntheticDbc(int messages, int signalCount)
{
    QByteArray head = "VERSION \"\"\n\nNS_ :\n\tCM_\n\tBA_DEF_\n\tBA_\n\nBS_:\n\nBU_: Bench Tester\n\n";
    QByteArray body;
    QByteArray comments;
    QByteArray attributes = "BA_DEF_ SG_  \"SPN\" INT 0 524287;\nBA_DEF_ BO_  \"GenMsgCycleTime\" INT 0 3600000;\n"
                            "BA_DEF_DEF_  \"SPN\" 0;\nBA_DEF_DEF_  \"GenMsgCycleTime\" 0;\n";
    int spn = 1000;
    for (int m = 0; m < messages; ++m) {
        const int count = signalCount / messages + (m < signalCount % messages ? 1 : 0);
        const QByteArray id = QByteArray::number(0x80000000u | (0x18FF0000u + quint32(m) * 0x100u + 0x80u));
        const QByteArray message = "Bench_Message_" + QByteArray::number(m);
        body += "BO_ " + id + " " + message + ": 8 Bench\n";
        comments += "CM_ BO_ " + id + " \"Parameter group " + QByteArray::number(m)
                    + " sent by the bench node\";\n";
        attributes += "BA_ \"GenMsgCycleTime\" BO_ " + id + " 100;\n";
        for (int g = 0; g < count; ++g, ++spn) {
            const QByteArray name = "Bench_Signal_" + QByteArray::number(m) + "_" + QByteArray::number(g);
            body += " SG_ " + name + " : " + QByteArray::number(8 * g) + "|8@1+ (0.5,-20) [-20|107.5] \"degC\" Tester\n";
            comments += "CM_ SG_ " + id + " " + name + " \"Measured value " + QByteArray::number(g)
                        + " of parameter group " + QByteArray::number(m) + "\";\n";
            attributes += "BA_ \"SPN\" SG_ " + id + " " + name + " " + QByteArray::number(spn) + ";\n";
        }
        body += "\n";
    }
    return head + body + "\n" + comments + attributes;
}

// canmatrix of the system's Python, loading a file whenever asked: the
// library is imported once beforehand, and the loads alternate with this
// program's imports, so that both see the machine in the same state.
class CanmatrixPeer
{
public:
    CanmatrixPeer()
    {
        static const char* const script =
            "import sys, time\n"
            "import canmatrix.formats\n"
            "print('ready', flush=True)\n"
            "for line in sys.stdin:\n"
            "    start = time.perf_counter()\n"
            "    start_cpu = time.process_time()\n"
            "    canmatrix.formats.loadp(line.rstrip('\\n'))\n"
            "    print('canmatrix-ms', (time.perf_counter() - start) * 1000,\n"
            "          (time.process_time() - start_cpu) * 1000, flush=True)\n";
        mPython.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QLatin1String(script)});
        mReady = mPython.waitForStarted() && answer().startsWith("ready");
    }
    ~CanmatrixPeer()
    {
        mPython.closeWriteChannel();
        if (!mPython.waitForFinished(10000))
            mPython.kill();
    }
    bool ready() const { return mReady; }

    // Loads `path`; false when the peer has failed.
    bool load(const QString& path)
    {
        if (!mReady)
            return false;
        mPython.write(QFile::encodeName(path) + '\n');
        const QByteArray line = answer();
        if (!line.startsWith("canmatrix-ms ")) {
            mReady = false;
            return false;
        }
        const QList<QByteArray> fields = line.mid(13).trimmed().split(' ');
        mTimes.push_back(fields.value(0).toDouble());
        mCpuTimes.push_back(fields.value(1).toDouble());
        return true;
    }
    const std::vector<double>& times() const { return mTimes; }
    const std::vector<double>& cpuTimes() const { return mCpuTimes; }

private:
    // The next line the script prints; empty when it ends or stalls.
    QByteArray answer()
    {
        while (!mPython.canReadLine()) {
            if (mPython.state() != QProcess::Running || !mPython.waitForReadyRead(300000))
                return {};
        }
        return mPython.readLine();
    }

    QProcess mPython;
    bool mReady = false;
    std::vector<double> mTimes;
    std::vector<double> mCpuTimes;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Imports `path` into a new project `rounds` times (a new importer and
// project each time); prints the median time and what arrived.
double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// `afterRound` runs after each round, outside the timing.
template <typename Importer>
bool timeImport(const QString& label, const QString& path, int rounds, double* took = nullptr,
                double* tookCpu = nullptr, const QString& textForm = QString(),
                const std::function<void()>& afterRound = {})
{
    std::vector<double> times;
    std::vector<double> cpuTimes;
    bool ok = true;
    QString arrived;
    for (int round = 0; round < rounds && ok; ++round) {
        ObjectDataBase db;
        if (!db.createNewDataBase())
            return false;
        Importer importer;
        importer.setDatabase(&db);
        if (!importer.setFile(path)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return false;
        }
        QElapsedTimer timer;
        timer.start();
        const double cpu = processCpuMs();
        importer.start();
        importer.wait();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpuTimes.push_back(processCpuMs() - cpu);
        ok = importer.succeeded();
        if (afterRound)
            afterRound();
        const QList<quint16> indices = db.getIndices(0, 0, 0xFFFF);
        const QList<quint32> pgns = db.getPGNs(0, 0);
        if (pgns.isEmpty()) {
            int subs = 0;
            for (quint16 index : indices)
                subs += db.getSubIndices(0, index, 0).size();
            arrived = QStringLiteral("%1 objects  %2 sub-objects").arg(indices.size(), 6).arg(subs, 7);
        } else {
            int spns = 0;
            for (quint32 pgn : pgns)
                spns += db.getSPNs(0, pgn, ObjectDataBase::DirectionTransmit).size();
            arrived = QStringLiteral("%1 PGNs     %2 SPNs        ").arg(pgns.size(), 6).arg(spns, 7);
        }
        if (ok && round == rounds - 1 && !textForm.isEmpty()) {
            // The import's log beside the project: the notes must stay as they are, too.
            const QString logPath = textForm.chopped(5) + QStringLiteral(".log");
            if (!db.saveDatabaseAsText(textForm)
                || !writeFile(logPath, importer.importLog().join(QLatin1Char('\n')).toUtf8() + '\n')) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(textForm));
                ok = false;
            }
        }
    }
    const double middle = median(times);
    const double middleCpu = median(cpuTimes);
    if (took)
        *took = middle;
    if (tookCpu)
        *tookCpu = middleCpu;
    std::printf("%-28s %8.1f ms  %8.1f ms  %8.1f ms  %s  %s\n", qPrintable(label), middle,
                *std::max_element(times.begin(), times.end()), middleCpu,
                qPrintable(arrived), ok ? "ok" : "FAILED");
    return ok;
}

// One J1939 DBC import into a new project, the first of this process: its
// time (start to end of the import) on standard output; 1 when it fails.
int firstImport(const QString& path)
{
    ObjectDataBase db;
    if (!db.createNewDataBase())
        return 1;
    DBCImporter importer;
    importer.setDatabase(&db);
    if (!importer.setFile(path))
        return 1;
    QElapsedTimer timer;
    timer.start();
    importer.start();
    importer.wait();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (!importer.succeeded())
        return 1;
    std::printf("first-import-ms %f\n", ms);
    return 0;
}

// The first import of `rounds` processes, each followed by a load of the
// peer; the median, or -1 when a process failed.
double timeFirstImports(const QString& path, int rounds, CanmatrixPeer& peer, double* slowest)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-import"), path});
        if (!child.waitForFinished(120000) || child.exitCode() != 0)
            return -1;
        const QByteArray line = child.readAllStandardOutput().trimmed();
        if (!line.startsWith("first-import-ms "))
            return -1;
        times.push_back(line.mid(16).toDouble());
        peer.load(path);
    }
    *slowest = *std::max_element(times.begin(), times.end());
    return median(times);
}

} // namespace

int main(int argc, char** argv)
{
    // The importers' diagnostic lines would drown the table.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (argc == 3 && qstrcmp(argv[1], "--first-import") == 0)
        return firstImport(QString::fromLocal8Bit(argv[2]));
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    QStringList arguments = app.arguments().mid(1);
    int rounds = 5;
    QString only;
    QString textForms;
    for (int i = 0; i + 1 < arguments.size();) {
        if (arguments.at(i) == QLatin1String("--rounds")) {
            rounds = std::max(1, arguments.at(i + 1).toInt());
        } else if (arguments.at(i) == QLatin1String("--only")) {
            only = arguments.at(i + 1);
        } else if (arguments.at(i) == QLatin1String("--text-form")) {
            textForms = arguments.at(i + 1);
            if (!QDir().mkpath(textForms)) {
                std::fprintf(stderr, "cannot create %s\n", qPrintable(textForms));
                return 1;
            }
        } else {
            ++i;
            continue;
        }
        arguments.remove(i, 2);
    }
    const auto runs = [&](const char* kind) { return only.isEmpty() || only == QLatin1String(kind); };
    const auto textFormOf = [&](const QString& file) {
        return textForms.isEmpty() ? QString()
                                   : QDir(textForms).filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".pxat"));
    };
    QStringList dbcFiles;
    for (qsizetype i = arguments.size() - 1; i >= 0; --i) {
        if (arguments.at(i).endsWith(QLatin1String(".dbc"), Qt::CaseInsensitive))
            dbcFiles.prepend(arguments.takeAt(i));
    }

    std::printf("%d rounds each:\n%-28s %11s  %11s  %11s\n", rounds, "import", "median", "max", "median CPU");
    bool ok = true;
    for (int objects : {250, 500, 1000, 2000}) {
        const QString eds = dir.filePath(QStringLiteral("synthetic_%1.eds").arg(objects));
        const QString csv = dir.filePath(QStringLiteral("synthetic_%1.csv").arg(objects));
        if (!writeFile(eds, syntheticEds(objects)) || !writeFile(csv, syntheticCsv(objects)))
            return 1;
        if (runs("eds"))
            ok = timeImport<EDSImporter>(QStringLiteral("EDS %1 objects").arg(objects), eds, rounds) && ok;
        if (runs("csv"))
            ok = timeImport<CsvImporter>(QStringLiteral("CSV %1 objects").arg(objects), csv, rounds) && ok;
    }

    if (runs("dbc")) {
        const QString dbc = dir.filePath(QStringLiteral("synthetic.dbc"));
        const QByteArray content = syntheticDbc(357, 2390);
        if (!writeFile(dbc, content))
            return 1;
        double ms = 0;
        double cpuMs = 0;
        CanmatrixPeer peer;
        ok = timeImport<DBCImporter>(QStringLiteral("DBC %1 KB").arg(content.size() / 1024), dbc, rounds, &ms, &cpuMs,
                                     textFormOf(dbc), [&] { peer.load(dbc); })
             && ok;
        double slowestFirst = 0;
        const double first = ok ? timeFirstImports(dbc, rounds, peer, &slowestFirst) : -1;
        if (first < 0) {
            std::fprintf(stderr, "the first import in a process of its own failed\n");
            ok = false;
        } else {
            std::printf("%-28s %8.1f ms  %8.1f ms  %11s  (in a process of its own, %d processes)\n",
                        "DBC first import", first, slowestFirst, "", rounds);
        }
        if (peer.ready() && !peer.times().empty()) {
            const double peerMs = median(peer.times());
            const double peerCpu = median(peer.cpuTimes());
            std::printf("%-28s %8.1f ms  %8.1f ms  %8.1f ms  (repeated import: %.2f of it, CPU %.2f; first import: "
                        "%.2f)\n",
                        "DBC by canmatrix", peerMs, *std::max_element(peer.times().begin(), peer.times().end()),
                        peerCpu, ms / peerMs, cpuMs / peerCpu, first / peerMs);
            if (first >= 0)
                benchtime::printGoal("DBC first import / canmatrix load (medians)", first / peerMs, 0.25, "");
            benchtime::printGoal("DBC repeated import / canmatrix load (medians)", ms / peerMs, 0.2, "");
        } else {
            std::printf("DBC by canmatrix: not measured (no /usr/bin/python3 with canmatrix)\n");
        }
        for (const QString& file : qAsConst(dbcFiles)) {
            if (!QFileInfo::exists(file)) {
                std::printf("%s: not found, skipped\n", qPrintable(file));
                continue;
            }
            ok = timeImport<DBCImporter>(QFileInfo(file).fileName(), file, rounds, nullptr, nullptr, textFormOf(file))
                 && ok;
        }
    }

    if (runs("eds")) {
        if (arguments.isEmpty())
            arguments << TestPaths::sharedFixturesDir() + QStringLiteral("/eds/e35.eds");
        for (const QString& file : qAsConst(arguments)) {
            if (!QFileInfo::exists(file)) {
                std::printf("%s: not found, skipped\n", qPrintable(file));
                continue;
            }
            ok = timeImport<EDSImporter>(QFileInfo(file).fileName(), file, rounds) && ok;
        }
    }
    return ok ? 0 : 1;
}
