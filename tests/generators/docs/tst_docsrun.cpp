/*
 * Runs the whole generator chain on small projects and checks what lands in the output folder.
 * generate() does the work for both tests: it builds a database from a list of line types, lets
 * GeneratorMainHandler write into a folder, and returns the log, the file names and the result
 * code as a Run. mixedLines() then looks for the expected documents of each data row, while
 * blockedFileIsReported() makes one file name unusable and expects the log and the result code to
 * show it.
 */
#include "docsfixture.h"
#include "generatormainhandler.h"
#include "generatorregistry.h"
#include "objectdatabase.h"
#include "outputhandlerbase.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// A whole generation run over lines of mixed types: every documentation
// writer is available, keeps its own file and reports a file it could not
// write as a failure.
class TestDocsRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mixedLines_data();
    void mixedLines();
    void blockedFileIsReported();
};

namespace {

class Collector : public OutputHandlerBase
{
public:
    void appendLogging(QVariant message) override { messages << message.toString(); }
    QString getLogging() override { return messages.join(QLatin1Char('\n')); }
    QStringList messages;
};

struct Run
{
    QStringList messages;
    QStringList files;
    // Stays -1 until the handler emits finished, so a run that stopped at the database keeps a
    // value no signal has set.
    int result = -1;
};

Run generate(const QList<int>& lineTypes, const QString& folder, const QStringList& blocked = {})
{
    Run run;
    Collector output;
    GeneratorMainHandler handler(&output, nullptr);
    ObjectDataBase db;
    if (!db.createNewDataBase())
        return run;
    for (int line = 0; line < lineTypes.size(); ++line) {
        const int type = lineTypes.at(line);
        if (line > 0)
            db.addNode(quint8(line), ObjectDataBase::NODE_DATA_T());
        db.setGeneralSetting(QStringLiteral("line%1type").arg(line), QString::number(type));
        // The three conditions overlap on purpose: type 5 passes this one and the next, so the
        // same line holds CANopen and J1939 data.
        if (type == 1 || type == 5 || type == 6)
            docsfixture::fillCanopen(db, quint8(line), false);
        if (type == 2 || type == 5 || type == 7)
            docsfixture::fillJ1939(db, quint8(line));
        if (type == 4 || type == 6 || type == 7)
            docsfixture::fillRawCan(db, quint8(line));
    }
    // A directory with the document's name cannot be opened as a file, which makes just this one
    // document fail.
    for (const QString& name : blocked)
        QDir(folder).mkdir(name);
    handler.setProjectData(&db, folder, QStringLiteral("proj"));
    // Connected before generate(), because the result is read from the local run as soon as that
    // call returns.
    QObject::connect(&handler, &GeneratorMainHandler::finished, [&run](int result) { run.result = result; });
    handler.generate(true);
    run.messages = output.messages;
    // QDir::Files leaves directories out, so a blocked name does not show up as a written
    // document.
    run.files = QDir(folder).entryList(QDir::Files);
    return run;
}

} // namespace

void TestDocsRun::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestDocsRun::mixedLines_data()
{
    QTest::addColumn<QList<int>>("lineTypes");
    QTest::addColumn<QStringList>("documents");

    QTest::newRow("J1939 + CAN") << QList<int> { 7 }
                                 << QStringList { "proj.dbc", "proj_rawcan.dbc", "proj_doc.txt", "proj_rawcan_doc.txt",
                                                  "proj_j1939.html" };
    QTest::newRow("CANopen + J1939") << QList<int> { 5 }
                                     << QStringList { "proj_doc.txt", "proj_j1939_doc.txt", "proj_co.html",
                                                      "proj_j1939.html", "proj.dbc" };
    QTest::newRow("CANopen + CAN") << QList<int> { 6 }
                                   << QStringList { "proj_doc.txt", "proj_rawcan_doc.txt", "proj_co.html",
                                                    "proj_rawcan.dbc" };
    QTest::newRow("two lines") << QList<int> { 2, 4 }
                               << QStringList { "proj_0.txt", "proj_0.dbc", "proj_0.html", "proj_1_doc.txt", "proj_1.dbc" };
}

void TestDocsRun::mixedLines()
{
    QFETCH(QList<int>, lineTypes);
    QFETCH(QStringList, documents);
    QTemporaryDir dir;
    const Run run = generate(lineTypes, dir.path());
    for (GeneratorKind kind : { GeneratorKind::TextDoc, GeneratorKind::Html, GeneratorKind::J1939TextDoc,
                                GeneratorKind::RawCanTextDoc, GeneratorKind::RawCanDbc, GeneratorKind::J1939Html,
                                GeneratorKind::Csv, GeneratorKind::Icsv }) {
        const QString name = GeneratorRegistry::outputName(kind);
        for (const QString& message : run.messages)
            QVERIFY2(!message.contains(name + QLatin1String(" is not available")), qPrintable(message));
    }
    // Further files are allowed; only a missing document fails the row.
    for (const QString& document : documents)
        QVERIFY2(run.files.contains(document), qPrintable(document + QLatin1String(" missing in ") + run.files.join(QLatin1Char(' '))));
}

void TestDocsRun::blockedFileIsReported()
{
    QTemporaryDir dir;
    const Run run = generate({ 7 }, dir.path(), { QStringLiteral("proj_rawcan_doc.txt") });
    QVERIFY(!run.files.contains(QLatin1String("proj_rawcan_doc.txt")));
    // One failed document must not keep the others from being written.
    QVERIFY(run.files.contains(QLatin1String("proj_doc.txt")));
    // The run says so and does not end as complete.
    bool reported = false;
    for (const QString& message : run.messages)
        reported = reported || message.contains(QLatin1String("is not writable"));
    QVERIFY2(reported, qPrintable(run.messages.join(QLatin1Char('\n'))));
    QCOMPARE(run.result, int(GeneratorMainHandler::GenerationIncomplete));
}

QTEST_GUILESS_MAIN(TestDocsRun)
#include "tst_docsrun.moc"
