// Runs the official MCP TypeScript client (tests/mcp/e2e) against the
// ozl_cli binary: the client starts `ozl_cli --mcp` over stdio itself.
#include "objectdatabase.h"
#include "testpaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs a complete client session against the built binary and then inspects what it left on disk.
// initTestCase fills a work folder below the build tree with the client's files and npm packages;
// officialClient lets node execute run.mjs there, passing the binary, a project copy and an output
// folder. Both start their programs through run, which returns the outcome as a Run value. The
// client prints its findings as one JSON object, which the test compares before it opens the saved
// project itself.
const QString kCli = TestPaths::binaryDir() + QStringLiteral("/bin/ozl_cli");
const QString kPackage = TestPaths::sourceDir() + QStringLiteral("/tests/mcp/e2e");
const QString kWork = TestPaths::binaryDir() + QStringLiteral("/tests/mcp/e2e");
const QString kExample = TestPaths::sourceDir() + QStringLiteral("/examples/j1939_example.pxap");

struct Run
{
    // Separates a program that could not be started from one that ran and failed; code keeps -1 in
    // the first case.
    bool started = false;
    int code = -1;
    QByteArray out;
    QByteArray err;
};

Run run(const QString& program, const QStringList& arguments, const QString& folder, int timeoutMs)
{
    Run result;
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    result.started = process.waitForStarted(30000);
    if (!result.started)
        return result;
    if (!process.waitForFinished(timeoutMs)) {
        // A program over its time limit is killed and waited for again, so that its exit status
        // and remaining output can be read below.
        process.kill();
        process.waitForFinished();
    }
    // exitCode() has a meaning only after a normal exit, so a crashed or killed program gets -2,
    // which no caller takes for success.
    result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

bool networkFailure(const QByteArray& text)
{
    // The markers are matched case-sensitively anywhere in the text, so the caller asks only after
    // npm has failed.
    for (const char* marker : {"ENOTFOUND", "EAI_AGAIN", "ECONNREFUSED", "ECONNRESET", "ETIMEDOUT", "ENETUNREACH",
                               "EHOSTUNREACH", "network", "proxy", "403 Forbidden"}) {
        if (text.contains(marker))
            return true;
    }
    return false;
}

} // namespace

class TestMcpE2e : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void officialClient();
};

void TestMcpE2e::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("J1939 Varnafold"));
    QVERIFY2(QFile::exists(kCli), qPrintable(kCli));
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("npm")).isEmpty())
        QSKIP("node and npm are not installed");

    // The client package, installed from the committed lock file. The lock's
    // hash marks an installation that is still current.
    QVERIFY(QDir().mkpath(kWork));
    for (const QString& name : {QStringLiteral("package.json"), QStringLiteral("package-lock.json"),
                                QStringLiteral("run.mjs")}) {
        // QFile::copy does not overwrite, so a file from an earlier run has to go first; on a
        // first run there is nothing to remove and the result is ignored.
        QFile::remove(kWork + QLatin1Char('/') + name);
        QVERIFY2(QFile::copy(kPackage + QLatin1Char('/') + name, kWork + QLatin1Char('/') + name), qPrintable(name));
    }
    const QByteArray lockHash = fileHash(kWork + QStringLiteral("/package-lock.json")).toHex();
    // The stamp lies inside node_modules because npm ci deletes that folder before installing: an
    // interrupted installation leaves no stamp and is repeated next time.
    QFile stamp(kWork + QStringLiteral("/node_modules/.ozl-lock-hash"));
    if (stamp.open(QIODevice::ReadOnly) && stamp.readAll() == lockHash
        && QFileInfo::exists(kWork + QStringLiteral("/node_modules/@modelcontextprotocol/sdk/package.json")))
        return;
    // The file may still be open for reading after a hash mismatch, and open() for writing further
    // down would then fail.
    stamp.close();

    const Run ci = run(QStringLiteral("npm"), {"ci", "--no-audit", "--no-fund"}, kWork, 300000);
    if (ci.code != 0 && networkFailure(ci.out + ci.err))
        QSKIP(qPrintable(QStringLiteral("the npm registry is not reachable:\n") + QString::fromUtf8(ci.err)));
    QVERIFY2(ci.code == 0, ci.err.constData());
    QVERIFY(stamp.open(QIODevice::WriteOnly));
    stamp.write(lockHash);
}

void TestMcpE2e::officialClient()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString project = dir.filePath(QStringLiteral("e2e.pxap"));
    QVERIFY(QFile::copy(kExample, project));
    // The copy inherits the permissions of the example, and the client has to save into it.
    QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
    const QString output = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(output));

    const Run client = run(QStringLiteral("node"), {QStringLiteral("run.mjs"), kCli, project, output}, kWork, 180000);
    QVERIFY(client.started);
    QVERIFY2(client.code == 0, (client.err + client.out).constData());

    // Output that is not a JSON object gives an empty report, and toolCount then compares as 0
    // with 38.
    const QJsonObject report = QJsonDocument::fromJson(client.out.trimmed()).object();
    QCOMPARE(report.value("toolCount").toInt(), 38);
    QCOMPARE(report.value("server").toObject().value("name").toString(), QStringLiteral("J1939 Varnafold"));
    QVERIFY(report.value("rangedIntegers").toInt() > 0);
    QVERIFY(report.value("progress").toInt() >= 3);
    // -32600 is the JSON-RPC code for an invalid request.
    QCOMPARE(report.value("batch").toObject().value("error").toObject().value("code").toInt(), -32600);
    QVERIFY(report.value("addSpn").toString().endsWith(QStringLiteral("check_model: OK (0 errors).")));
    QVERIFY(report.value("generate").toString().startsWith(QStringLiteral("Generation completed.")));
    QCOMPARE(report.value("save").toString(), QStringLiteral("Project saved."));

    // The generation wrote into the requested folder, not beside the project.
    QVERIFY(QFileInfo::exists(output + QStringLiteral("/gen_pgn.c")));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("gen_pgn.c"))));

    // The saved file holds the new PGN and SPN.
    ObjectDataBase db;
    QVERIFY(db.openDataBase(project, true));
    QVERIFY(db.existsPGN(0, 65296, 0x55));
    QVERIFY(db.existsSPN(0, 65296, 520000, 0x55));
}

QTEST_GUILESS_MAIN(TestMcpE2e)
#include "tst_mcp_e2e.moc"
