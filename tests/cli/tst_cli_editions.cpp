// The main path of each edition: `ozl_cli --edition=NAME` generates a new
// project made from the edition's template, with the node-ID set where the
// edition's check asks for one.
#include "edition.h"
#include "testpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the command-line program once per data row as a child process, in a fresh temporary
// directory. Each row's key is first resolved in-process through EditionInfo to find the template,
// which is copied there and passed on, with a modifier file if the row has a node ID. A row passes
// when the process exits with 0, prints its completion message and leaves the listed files in that
// directory.
const QString kCli = TestPaths::binaryDir() + QStringLiteral("/bin/ozl_cli");

// The template of an edition as a file: the GUI's compiled-in resource from
// the sources, the others beside the programs.
QString templateFile(Edition edition)
{
    const QString path = QLatin1String(EditionInfo::of(edition).newProjectTemplate);
    // A ":/" path names a resource inside the GUI binary, so its source file is used instead;
    // mid(1) drops only the colon, turning ":/a/b" into "/a/b", whose slash joins it to the
    // folder.
    if (path.startsWith(QLatin1String(":/")))
        return TestPaths::sourceDir() + QStringLiteral("/ozl/ozl_app/resources") + path.mid(1);
    return TestPaths::binaryDir() + QStringLiteral("/bin") + path;
}

} // namespace

class TestCliEditions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips every row, so a build without the program does not fail.
        if (!QFileInfo::exists(kCli))
            QSKIP("ozl_cli is not built");
    }

    void aNewProjectOfEachEditionGenerates_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("nodeId");  // empty: not set
        QTest::addColumn<QStringList>("files");
        QTest::newRow("j1939") << "j1939" << "" << QStringList{"gen_pgn.c", "gen_define.h"};
        QTest::newRow("canopen") << "canopen" << "1" << QStringList{"gen_objdict.c", "gen_define.h"};
        QTest::newRow("can") << "can" << "1" << QStringList{"gen_objdict.c", "gen_define.h"};
        QTest::newRow("energybus") << "energybus" << "1" << QStringList{"gen_objdict.c", "gen_define.h"};
    }
    void aNewProjectOfEachEditionGenerates()
    {
        QFETCH(QString, key);
        QFETCH(QString, nodeId);
        QFETCH(QStringList, files);
        const EditionInfo::Choice choice = EditionInfo::chosen({"ozl_cli", "--edition=" + key});
        QVERIFY(choice.error.isEmpty());
        QTemporaryDir dir;
        const QString project = dir.filePath("new.pxap");
        QVERIFY2(QFile::copy(templateFile(choice.edition), project), qPrintable(templateFile(choice.edition)));
        // QFile::copy carries the source's permissions over, so a read-only template would
        // otherwise give a read-only project.
        QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
        QStringList arguments{"--edition=" + key, "-project", project};
        if (!nodeId.isEmpty()) {
            QFile modifier(dir.filePath("node.txt"));
            QVERIFY(modifier.open(QIODevice::WriteOnly));
            // For node ID "1" this writes "GeneralSettings:co_node_id:1".
            modifier.write("GeneralSettings:co_node_id:" + nodeId.toLatin1() + "\n");
            // Closing flushes the buffered text before the child process reads the file.
            modifier.close();
            arguments << "-dbmod" << modifier.fileName();
        }
        QProcess cli;
        // The files checked below are looked up in this directory.
        cli.setWorkingDirectory(dir.path());
        cli.start(kCli, arguments);
        // Also false if the program could not start; the limit is four minutes.
        QVERIFY(cli.waitForFinished(240000));
        const QString out = QString::fromUtf8(cli.readAllStandardOutput());
        QVERIFY2(cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0, qPrintable(out.right(3000)));
        QVERIFY2(out.contains("Generation completed."), qPrintable(out.right(3000)));
        for (const QString& file : files)
            QVERIFY2(QFileInfo::exists(dir.filePath(file)), qPrintable(file));
    }
};

QTEST_GUILESS_MAIN(TestCliEditions)
#include "tst_cli_editions.moc"
