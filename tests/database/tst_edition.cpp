/*
 * Tests how an edition is picked on the command line, how the application name carries it, and how
 * a CMake script reports edition names written in the wrong place. The first test sends table rows
 * through EditionInfo::chosen(), which hands back the edition, an error text and the arguments
 * left over. The second selects the choosable editions in turn and reads them back through the
 * process-wide application name, which it saves first. The third starts CMake as a child process,
 * once over the real source tree and then over small files in a temporary folder.
 */
#include "edition.h"
#include "testpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the build check over the folders; its exit code and report.
int runNameCheck(const QStringList& folders, const QString& exempt, QString* report)
{
    // The folders travel in one definition joined by '|', so a and b give -DSOURCE_DIRS=a|b.
    // QProcess starts CMake without a shell, so the bar is plain text there.
    QStringList arguments{"-DSOURCE_DIRS=" + folders.join('|')};
    if (!exempt.isEmpty())
        arguments << "-DEXEMPT_DIR=" + exempt;
    // CMake hands a script the definitions that stand before -P, so this pair has to come last.
    arguments << "-P" << TestPaths::sourceDir() + "/cmake/CheckEditionNames.cmake";
    QProcess check;
    check.start(QStringLiteral(OZL_CMAKE_COMMAND), arguments);
    // False after two minutes or when CMake could not be started. The -1 matches neither of the
    // expected exit codes, 0 and 1, and *report stays as it was.
    if (!check.waitForFinished(120000))
        return -1;
    *report = QString::fromUtf8(check.readAllStandardError());
    return check.exitCode();
}

// Creates missing parent folders first, so a test can name a nested path directly. A short write
// counts as failure; the destructor closes the file on return.
bool writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

class TestEdition : public QObject
{
    Q_OBJECT

private slots:
    void theCommandLineChoosesTheEdition_data()
    {
        // The edition is held as an int, so the comparison needs no metatype for the enum. QFETCH
        // looks the columns up by these names and types.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("edition");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("remaining");
        const QString accepted = "j1939, canopen, can, energybus";
        QTest::newRow("none") << QStringList{"ozl", "-project", "p.pxap"} << int(Edition::J1939) << ""
                              << QStringList{"ozl", "-project", "p.pxap"};
        QTest::newRow("first") << QStringList{"ozl", "--edition=canopen", "p.pxap"} << int(Edition::CANopen) << ""
                               << QStringList{"ozl", "p.pxap"};
        // Taking out index 3 moves -s up from index 4; the order of the others stays.
        QTest::newRow("between") << QStringList{"ozl_cli", "-project", "p.pxap", "--edition=can", "-s"}
                                 << int(Edition::CAN) << "" << QStringList{"ozl_cli", "-project", "p.pxap", "-s"};
        QTest::newRow("last") << QStringList{"ozl", "-hidden", "--edition=energybus"} << int(Edition::EnergyBus) << ""
                              << QStringList{"ozl", "-hidden"};
        QTest::newRow("the default named") << QStringList{"ozl", "--edition=j1939"} << int(Edition::J1939) << ""
                                           << QStringList{"ozl"};
        QTest::newRow("the later one holds")
            << QStringList{"ozl", "--edition=can", "--edition=canopen"} << int(Edition::CANopen) << ""
            << QStringList{"ozl"};
        // The program path is no option even when it looks like one.
        QTest::newRow("program") << QStringList{"--edition=can"} << int(Edition::J1939) << ""
                                 << QStringList{"--edition=can"};
        // A rejected name still yields J1939, and the option is still taken out of the remaining
        // arguments.
        QTest::newRow("unknown") << QStringList{"ozl", "--edition=ethercat", "p.pxap"} << int(Edition::J1939)
                                 << "Unknown edition \"ethercat\" (--edition accepts " + accepted + ")."
                                 << QStringList{"ozl", "p.pxap"};
        QTest::newRow("case") << QStringList{"ozl", "--edition=CANopen"} << int(Edition::J1939)
                              << "Unknown edition \"CANopen\" (--edition accepts " + accepted + ")."
                              << QStringList{"ozl"};
        QTest::newRow("empty") << QStringList{"ozl", "--edition="} << int(Edition::J1939)
                               << "The option --edition needs a name (one of " + accepted + ")."
                               << QStringList{"ozl"};
        // The value must follow the = in the same argument: the separate can is not consumed and
        // stays in the remaining list.
        QTest::newRow("without =") << QStringList{"ozl", "--edition", "can"} << int(Edition::J1939)
                                   << "The option --edition needs a name (one of " + accepted + ")."
                                   << QStringList{"ozl", "can"};
        // Another option that begins alike is left alone.
        QTest::newRow("other option") << QStringList{"ozl", "--editions=can"} << int(Edition::J1939) << ""
                                      << QStringList{"ozl", "--editions=can"};
    }
    void theCommandLineChoosesTheEdition()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, edition);
        QFETCH(QString, error);
        QFETCH(QStringList, remaining);
        const EditionInfo::Choice choice = EditionInfo::chosen(arguments);
        QCOMPARE(int(choice.edition), edition);
        QCOMPARE(choice.error, error);
        QCOMPARE(choice.remaining, remaining);
    }

    // Choosing an edition names the application; the name leads back to
    // the same row, and every option of --help is a row's key.
    void eachEditionIsItsApplicationName()
    {
        const QString before = QCoreApplication::applicationName();
        QStringList keys;
        for (const Edition edition : EditionInfo::choosable()) {
            const EditionInfo& info = EditionInfo::of(edition);
            EditionInfo::select(edition);
            QCOMPARE(QCoreApplication::applicationName(), QLatin1String(info.name));
            QCOMPARE(int(Editions::current()), int(edition));
            QCOMPARE(int(EditionInfo::current().edition), int(edition));
            QCOMPARE(EditionInfo::current().displayName(), QLatin1String(info.name));
            QVERIFY(EditionInfo::optionHelp().contains(QStringLiteral("%1 (%2)").arg(info.key, info.name)));
            keys << QLatin1String(info.key);
        }
        // Pins the order of choosable() too, as the keys were gathered round by round.
        QCOMPARE(keys, (QStringList{"j1939", "canopen", "can", "energybus"}));
        // A name outside the table gives Edition::Other, whose display name is the application
        // name itself.
        QCoreApplication::setApplicationName(QStringLiteral("some tool"));
        QCOMPARE(int(Editions::current()), int(Edition::Other));
        QCOMPARE(EditionInfo::current().displayName(), QStringLiteral("some tool"));
        QCoreApplication::setApplicationName(before);
    }

    // The build check passes the sources as they are and names every
    // comparison of the application name and every edition name written
    // outside the edition table, but no comment and no other use.
    void theBuildCheckFindsNamesOutsideTheTable()
    {
        const QString source = TestPaths::sourceDir();
        QString report;
        QCOMPARE(runNameCheck({source + "/ozl", source + "/libs"}, source + "/ozl/core/database", &report), 0);

        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("app/shell/window.cpp"),
                          "// \"J1939 Varnafold\" in a comment is fine.\n"
                          "setWindowTitle(QCoreApplication::applicationName());\n"
                          "if (QCoreApplication::applicationName() == QLatin1String(\"x\"))\n"
                          "    return;\n"
                          "const bool can = QCoreApplication::applicationName().contains(\"CAN\");\n"
                          "if (name != qApp->applicationName())\n"
                          "const char* edition = \"CANopen Varnafold\";\n"
                          "    /* EnergyBus Quorrel */\n"));
        QVERIFY(writeFile(dir.filePath("libs/tool.h"), "#define TOOL \"EnergyBus Quorrel\"\n"));
        QVERIFY(writeFile(dir.filePath("app/core/edition.cpp"), "const char* name = \"CAN Varnafold\";\n"));
        QCOMPARE(runNameCheck({dir.filePath("app"), dir.filePath("libs")}, dir.filePath("app/core"), &report), 1);
        QStringList named;
        for (const QString& line : report.split('\n')) {
            // With /tmp/x as the folder, a report line /tmp/x/libs/tool.h:1: and so on is cut
            // after its second field and loses the folder and slash, leaving libs/tool.h:1. Lines
            // that do not start with the folder are passed over.
            if (line.startsWith(dir.path()))
                named << line.section(':', 0, 1).mid(dir.path().size() + 1);
        }
        QCOMPARE(named, (QStringList{"app/shell/window.cpp:3", "app/shell/window.cpp:5", "app/shell/window.cpp:6",
                                     "app/shell/window.cpp:7", "libs/tool.h:1"}));
        // Without the exemption the table's own source is named as well.
        QCOMPARE(runNameCheck({dir.filePath("app")}, QString(), &report), 1);
        QVERIFY2(report.contains("app/core/edition.cpp:1:"), qPrintable(report));
    }
};

QTEST_GUILESS_MAIN(TestEdition)
#include "tst_edition.moc"
