// The build check of the GUI's setting reads (cmake/CheckSettingReads.cmake):
// it passes the GUI sources and names a statement that converts the text
// of a setting itself.
#include "testpaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kScript = TestPaths::sourceDir() + QStringLiteral("/cmake/CheckSettingReads.cmake");

struct CheckRun
{
    // Stays -1 when CMake does not start or takes longer than a minute, so such a run never counts
    // as a pass.
    int exitCode = -1;
    QString output;
};

CheckRun runCheck(const QString& folder)
{
    QProcess cmake;
    // CMake takes definitions for a script only if they stand before -P.
    cmake.start(QStringLiteral(OZL_CMAKE_COMMAND), {"-DAPP_DIR=" + folder, "-P", kScript});
    CheckRun run;
    if (!cmake.waitForFinished(60000))
        return run;
    run.exitCode = cmake.exitCode();
    run.output = QString::fromUtf8(cmake.readAllStandardError());
    return run;
}

} // namespace

class TestSettingReadsCheck : public QObject
{
    Q_OBJECT

private slots:
    void theGuiSourcesPass()
    {
        // The real sources have to pass, so a new page that converts a setting by itself fails
        // here.
        const CheckRun run = runCheck(TestPaths::sourceDir() + QStringLiteral("/ozl/ozl_app"));
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    }

    void ownConversionsAreNamed_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("line");  // 0: passes
        // The expected line is counted from 1 in the code text: two line breaks stand before the
        // return, which gives 3.
        QTest::newRow("toInt") << "bool f(ObjectDataBase* db)\n{\n    return db->getGeneralSetting(k).toInt() == 1;\n}\n" << 3;
        QTest::newRow("C number") << "bool on = CText::toUnsigned(db->getJ1939Setting(\"safetysupport\")) != 0;\n" << 1;
        QTest::newRow("split over lines")
            << "void f()\n{\n    const QStringList parts = mDatabase->getGeneralSettingForLine(\n        item, line).split(',');\n}\n" << 3;
        QTest::newRow("number text") << "bool on = store.read(QStringLiteral(\"usdo_server_enabled\")) == QLatin1String(\"1\");\n" << 1;
        QTest::newRow("through a variable")
            << "void f()\n{\n    const QString text = db->getJ1939Setting(k);\n    bool ok = false;\n    const int n = text.trimmed().toInt(&ok);\n}\n"
            << 5;
        QTest::newRow("assigned after its declaration")
            << "void f()\n{\n    QString text;\n    if (found)\n        text = mDatabase->getGeneralSettingForLine(key, mLine);\n"
               "    value = (found ? text.toInt() : 0) == 1;\n}\n"
            << 6;
        QTest::newRow("project item") << "bool ml = mDatabase->getMiscSetting(QStringLiteral(\"generateML\")).toInt() != 0;\n" << 1;
        QTest::newRow("catalogue reading by hand") << "qint64 n = SettingsCatalogue::decimal(db->getGeneralSetting(k));\n" << 1;
        QTest::newRow("typed read") << "bool on = ProjectOptions::readOn(db, Table::J1939, key);\n" << 0;
        QTest::newRow("text shown") << "edit->setText(db->getJ1939Setting(QStringLiteral(\"sdm_loop_counter\")));\n" << 0;
        // Comparing two texts passes, whereas a comparison with the text of a number, as in
        // "number text", is named.
        QTest::newRow("text compared") << "if (db->getGeneralSetting(k) != name)\n    db->setGeneralSetting(k, name);\n" << 0;
        QTest::newRow("comment") << "// db->getGeneralSetting(k).toInt() is not how it is read\nint x = 0;\n" << 0;
    }
    void ownConversionsAreNamed()
    {
        QFETCH(QString, code);
        QFETCH(int, line);
        QTemporaryDir dir;
        // The source lies in a subfolder, so the check has to search below the folder it is given.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("feature")));
        QFile source(dir.filePath(QStringLiteral("feature/page.cpp")));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write(code.toUtf8());
        source.close();
        const CheckRun run = runCheck(dir.path());
        if (line == 0) {
            QVERIFY2(run.exitCode == 0, qPrintable(run.output));
            return;
        }
        QVERIFY(run.exitCode != 0);
        // An exit code alone could also come from a failed start. The path and line in the output
        // show that the right statement was found.
        QVERIFY2(run.output.contains(QStringLiteral("feature/page.cpp:%1:").arg(line)), qPrintable(run.output));
    }
};

// The test only starts a process and writes files, so it runs without a GUI application.
QTEST_GUILESS_MAIN(TestSettingReadsCheck)
#include "tst_settingreadscheck.moc"
