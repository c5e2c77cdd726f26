// `ozl_cli --edition=NAME --mcp` as a client starts it: the edition's tool
// families answer, the others refuse with the edition's name.
#include "edition.h"
#include "testpaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Starts a server process of its own for each session, with the edition on the command line, and
// checks the answers by their ids. serve writes the whole script of requests at once and collects
// exit code, answers and error text in a Run; answerText then picks one answer out of it. Ids
// follow the order of the calls, with 0 for initialize, so the id passed to answerText is the
// position of the call in the list, counted from 1. Project files are copied into a temporary
// folder before a session opens them.
const QString kCli = TestPaths::binaryDir() + QStringLiteral("/bin/ozl_cli");

struct Run
{
    // Stays -1 when the server does not start or does not end in time, so a comparison with a real
    // exit code fails.
    int code = -1;
    QList<QJsonObject> answers;
    QString errors;
};

// Starts the server of the edition, sends one tools/call per entry (after
// initialize) and ends its input.
Run serve(const QString& edition, const QList<QPair<QString, QJsonObject>>& calls)
{
    // Takes id 0; the calls below count up from 1.
    QByteArray input = R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{}})" "\n";
    int id = 0;
    for (const auto& [tool, arguments] : calls) {
        const QJsonObject message{{"jsonrpc", "2.0"},
                                  {"id", ++id},
                                  {"method", "tools/call"},
                                  {"params", QJsonObject{{"name", tool}, {"arguments", arguments}}}};
        // One message per line is the framing here, so the compact form matters: it has no line
        // breaks, and a newline inside a string is written as an escape.
        input += QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
    }
    Run run;
    QProcess process;
    process.start(kCli, {"--edition=" + edition, "--mcp"});
    if (!process.waitForStarted(30000))
        return run;
    process.write(input);
    // End of input is what lets the server finish. Qt closes the channel after the pending data is
    // written, so no request is lost; without this call the wait below would run to its two-minute
    // limit.
    process.closeWriteChannel();
    // On a timeout the answers stay empty, and the QProcess destructor kills the server that is
    // still running.
    if (!process.waitForFinished(120000))
        return run;
    run.code = process.exitCode();
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    // The newline after the last answer leaves an empty piece, which is skipped. A line that is
    // not JSON still adds an empty object, so stray output shows up in the size of the list.
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            run.answers << QJsonDocument::fromJson(line).object();
    }
    return run;
}

// The text of the answer to call `id` (an error's message for a JSON-RPC
// error); `failed` tells whether it was refused.
QString answerText(const Run& run, int id, bool* failed)
{
    for (const QJsonObject& answer : run.answers) {
        // A message without an id reads as 0 here, the id of initialize, so the function suits ids
        // from 1 upwards.
        if (answer.value("id").toInt() != id)
            continue;
        // A refusal comes in two forms: a JSON-RPC error object, or a normal result whose isError
        // is true. Both set failed, and a result without isError counts as success.
        if (answer.contains("error")) {
            *failed = true;
            return answer.value("error").toObject().value("message").toString();
        }
        const QJsonObject result = answer.value("result").toObject();
        *failed = result.value("isError").toBool();
        // An empty content array gives an undefined value and thus an empty text, not an access
        // outside the array.
        return result.value("content").toArray().at(0).toObject().value("text").toString();
    }
    *failed = true;
    // A missing answer counts as refused and carries its id in the text, so the failing check
    // shows which call went unanswered.
    return QStringLiteral("<no answer %1>").arg(id);
}

QString copied(const QTemporaryDir& dir, const QString& from, const QString& name)
{
    // QFile::copy takes over the permissions of the source, so a read-only original would give a
    // project that cannot be written; the owner's rights are therefore set explicitly.
    const QString to = dir.filePath(name);
    QFile::copy(from, to);
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    return to;
}

} // namespace

class TestMcpEditions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips every test function of the class.
        if (!QFileInfo::exists(kCli))
            QSKIP("ozl_cli is not built");
    }

    // The CANopen edition serves the object dictionary and profile tools
    // on a project of its new-project template.
    void canopenServesTheObjectDictionary()
    {
        QTemporaryDir dir;
        const QString project = copied(dir, EditionInfo::of(Edition::CANopen).newProjectTemplatePath(), "co.pxap");
        // The ids used below: 1 opens the project, 2 lists the indices before the addition, 3 adds
        // one, 4 lists them again, 5 asks for profile 401 and 6 tries a J1939 tool.
        const Run run = serve("canopen",
                              {{"open_project", {{"path", project}}},
                               {"list_indices", {{"line", 0}}},
                               {"add_index",
                                {{"line", 0}, {"index", 0x2000}, {"name", "Speed"}, {"objectType", "Variable"},
                                 {"dataType", 7}}},
                               {"list_indices", {{"line", 0}}},
                               {"list_profile_indices", {{"profile", "401"}}},
                               {"list_pgns", {{"line", 0}}}});
        QCOMPARE(run.code, 0);
        bool failed = true;
        QString text = answerText(run, 1, &failed);
        QVERIFY2(!failed, qPrintable(text));
        text = answerText(run, 2, &failed);
        // 4096 is 0x1000, already in the template. 8192 is 0x2000, the index that call 3 adds: it
        // has to be absent in answer 2 and present in answer 4.
        QVERIFY2(!failed && text.contains("\"indexDec\":4096"), qPrintable(text));
        QVERIFY2(!text.contains("\"indexDec\":8192"), qPrintable(text));
        text = answerText(run, 3, &failed);
        QVERIFY2(!failed, qPrintable(text));
        text = answerText(run, 4, &failed);
        QVERIFY2(!failed && text.contains("\"indexDec\":8192"), qPrintable(text));
        text = answerText(run, 5, &failed);
        QVERIFY2(!failed && text.contains("0x6000", Qt::CaseInsensitive), qPrintable(text));
        text = answerText(run, 6, &failed);
        QVERIFY(failed);
        QCOMPARE(text, QStringLiteral("This build (CANopen Varnafold) does not support J1939 tools."));
    }

    // The tools of each edition on the two lines of the mixed example
    // (J1939 and raw CAN): a tool answers where the edition handles the
    // line, else it says why with the edition's name.
    void eachEditionServesItsLines_data()
    {
        // The last three columns hold the expected start of a refusal for calls 2, 3 and 4; an
        // empty text means that the tool has to answer.
        QTest::addColumn<QString>("edition");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("canId");
        QTest::addColumn<QString>("pgns");
        QTest::addColumn<QString>("indices");
        QTest::newRow("can") << "can" << true << "" << "" << "Line 0 is not a CANopen line";
        QTest::newRow("j1939") << "j1939" << true
                               << "Line 1 is not a RAW-CAN-compatible line for this build (J1939 Varnafold, "
                                  "lineTypeCode=4)."
                               << ""
                               << "This build (J1939 Varnafold) does not support CANopen object dictionary tools.";
        // A project saved by the J1939 edition with a J1939 line is not the
        // CANopen edition's.
        QTest::newRow("canopen") << "canopen" << false << "" << "" << "";
    }
    void eachEditionServesItsLines()
    {
        QFETCH(QString, edition);
        QFETCH(bool, opens);
        QFETCH(QString, canId);
        QFETCH(QString, pgns);
        QFETCH(QString, indices);
        QTemporaryDir dir;
        const QString project = copied(dir, TestPaths::sourceDir() + "/examples/mixed_example.pxap", "mixed.pxap");
        const Run run = serve(edition, {{"open_project", {{"path", project}}},
                                        {"add_can_id",
                                         {{"line", 1}, {"canId", 0x123}, {"direction", "Transmit"}, {"name", "Added"}}},
                                        {"list_pgns", {{"line", 0}}},
                                        {"list_indices", {{"line", 0}}}});
        QCOMPARE(run.code, 0);
        bool failed = true;
        QString text = answerText(run, 1, &failed);
        QCOMPARE(!failed, opens);
        // When the project is refused, the later calls have nothing to work on, so only the reason
        // for the refusal is compared.
        if (!opens) {
            QVERIFY2(text.contains("File was not created with this tool."), qPrintable(text));
            return;
        }
        const QStringList expected{canId, pgns, indices};
        // Call id 2 belongs to expected entry 0, id 4 to entry 2.
        for (int id = 2; id <= 4; ++id) {
            text = answerText(run, id, &failed);
            const QString& refusal = expected.at(id - 2);
            // Fails both ways: on a refusal where an answer is due and on an answer where a
            // refusal is due.
            QVERIFY2(failed == !refusal.isEmpty(), qPrintable(text));
            if (failed)
                QVERIFY2(text.startsWith(refusal), qPrintable(text));
        }
    }

    // The EnergyBus edition has no server; an unknown edition is a
    // parameter error. Neither answers a request.
    void noServerWithoutItsEdition_data()
    {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // The two rows differ in exit code as well: 1 for an edition without a server, 4 for a
        // name that --edition does not know.
        QTest::newRow("energybus") << "energybus" << 1
                                   << "pxa_cli --mcp is not supported for EnergyBus Quorrel (EBQR) builds.";
        QTest::newRow("unknown") << "ethercat" << 4
                                 << "Unknown edition \"ethercat\" (--edition accepts j1939, canopen, can, energybus).";
    }
    void noServerWithoutItsEdition()
    {
        QFETCH(QString, edition);
        QFETCH(int, code);
        QFETCH(QString, message);
        const Run run = serve(edition, {{"list_profiles", {}}});
        QCOMPARE(run.code, code);
        // Not even initialize may be answered, so the list has to be empty rather than hold an
        // error for the call.
        QCOMPARE(run.answers.size(), 0);
        // The whole error output is compared, apart from surrounding whitespace, so an additional
        // message fails the test too.
        QCOMPARE(run.errors.trimmed(), message);
    }
};

QTEST_GUILESS_MAIN(TestMcpEditions)
#include "tst_mcp_editions.moc"
