// C# build properties written from "gen_define.h".

#include "define/csharpprops.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An unreadable file and an empty one look the same to the caller, so a check that something is
// absent needs another one showing that the file exists.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces existing content. The file is closed when the function returns, so the data is on disk
// before the generator reads it.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// xmllint's verdict on the file; empty when it is well-formed.
QString xmlProblems(const QString& path)
{
    // A missing tool is reported as a problem, so the tests fail instead of passing without any
    // check.
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())
        return QStringLiteral("xmllint is not installed");
    QProcess lint;
    // xmllint writes its complaints to standard error; merging the channels lets one read fetch
    // them for the failure message.
    lint.setProcessChannelMode(QProcess::MergedChannels);
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    if (!lint.waitForFinished(30000))
        return QStringLiteral("xmllint did not run");
    // The exit status comes first, because the exit code means nothing after a crash.
    if (lint.exitStatus() != QProcess::NormalExit || lint.exitCode() != 0)
        return QString::fromLocal8Bit(lint.readAll());
    return QString();
}

// Takes only lines with the exact indentation and wrapping: "
// <DefineConstants>$(DefineConstants);CO_OFF</DefineConstants>" gives CO_OFF. A line laid out
// differently is dropped and shows up as a missing symbol.
QStringList symbolsOfProps(const QByteArray& props)
{
    QStringList symbols;
    const QString prefix = QStringLiteral("    <DefineConstants>$(DefineConstants);");
    const QString suffix = QStringLiteral("</DefineConstants>");
    for (const QString& line : QString::fromUtf8(props).split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix) && line.endsWith(suffix))
            symbols << line.mid(prefix.size(), line.size() - prefix.size() - suffix.size());
    }
    return symbols;
}

} // namespace

// The symbol extraction is tested on plain lists of lines, the generator on real files in a
// temporary folder, where its output is checked both as XML and for its symbols.
class tst_CSharpProps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void symbols_data();
    void symbols();
    void writesWellFormedFiles_data();
    void writesWellFormedFiles();
    void missingHeaderWritesDirectoryPropsOnly();
    void unwritableFolderFails();
};

void tst_CSharpProps::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_CSharpProps::symbols_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("no define") << QStringList{"/* nothing */", "#include <x.h>"} << QStringList();
    // C# symbols carry no value, so the text after the name is ignored and even CO_OFF, defined as
    // 0, is listed.
    QTest::newRow("guard and values are symbols")
            << QStringList{"#ifndef GEN_DEFINE_H", "#define GEN_DEFINE_H 1", "#define CO_OFF 0",
                           "#define CO_LIST\t1u, 2u"}
            << QStringList{"GEN_DEFINE_H", "CO_OFF", "CO_LIST"};
    // Conditions are not evaluated: the definitions in both branches count, and B keeps the place
    // of its first appearance.
    QTest::newRow("twice gives one, in order of first definition")
            << QStringList{"#define B 1", "#if X", "#define A 1", "#else", "#define B 2", "#endif"}
            << QStringList{"B", "A"};
    QTest::newRow("blanks around the hash")
            << QStringList{"   #define LEAD 1", "#   define INNER 1", "\t#\tdefine TABS 1"}
            << QStringList{"LEAD", "INNER", "TABS"};
    QTest::newRow("other directives and comments do not count")
            << QStringList{"#undef U", "#if defined(I)", "// #define C 1", "#defined D", "#DEFINE E 1"}
            << QStringList{"d"};
    // The name ends at the parenthesis, so the parameters are dropped. A name starting with a
    // digit is no valid symbol, and a bare directive has none.
    QTest::newRow("function-like macro, digit, underscore")
            << QStringList{"#define MAX(a, b) ((a) > (b))", "#define 9LIVES 1", "#define _PRIVATE 1",
                           "#define"}
            << QStringList{"MAX", "_PRIVATE"};
    // Each line is judged alone, without keeping track of block comments.
    QTest::newRow("inside a block comment still counts")
            << QStringList{"/*", "#define COMMENTED 1", "*/"} << QStringList{"COMMENTED"};
}

void tst_CSharpProps::symbols()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    QCOMPARE(CSharpProps::extractDefineSymbols(lines), expected);
}

void tst_CSharpProps::writesWellFormedFiles_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("expected");

    // J1939_SUPPORTED is defined twice but expected once, which carries the rule about duplicates
    // through to the written file.
    const QByteArray header = "/* head */\n#ifndef GEN_DEFINE_H\n#define GEN_DEFINE_H 1\n"
                              "#define J1939_SUPPORTED\t1u\n#define CO_COB_COUNTS\t7, 3\n"
                              "#define J1939_SUPPORTED\t1u\n#endif\n";
    const QStringList symbols{"GEN_DEFINE_H", "J1939_SUPPORTED", "CO_COB_COUNTS"};
    // The folder is accepted with and without a closing slash, and the files must land in the same
    // place.
    QTest::newRow("folder without separator") << header << QString() << symbols;
    QTest::newRow("folder with slash") << header << QStringLiteral("/") << symbols;
    QTest::newRow("empty header gives an empty group") << QByteArray() << QString() << QStringList();
}

void tst_CSharpProps::writesWellFormedFiles()
{
    QFETCH(QByteArray, header);
    QFETCH(QString, separator);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString headerPath = dir.filePath(QStringLiteral("gen_define.h"));
    // The header lies in the output folder and is therefore one of the three files counted at the
    // end, next to the two written ones. Hidden files are counted too, so a temporary file left
    // behind would show.
    QVERIFY(writeFile(headerPath, header));

    QVERIFY(generateCSharpProps(headerPath, dir.path() + separator));

    const QString defineProps = dir.filePath(QStringLiteral("gen_define.props"));
    const QString buildProps = dir.filePath(QStringLiteral("Directory.Build.props"));
    // Comparing with an empty string prints xmllint's own message on failure.
    QCOMPARE(xmlProblems(defineProps), QString());
    QCOMPARE(xmlProblems(buildProps), QString());

    const QByteArray props = readAll(defineProps);
    QCOMPARE(symbolsOfProps(props), expected);
    QVERIFY(!props.endsWith('\n'));
    QVERIFY(!readAll(buildProps).endsWith('\n'));
    // MSBuild picks up Directory.Build.props by itself. The condition keeps a project loadable
    // when gen_define.props does not exist, as can happen when there was no header.
    QVERIFY(readAll(buildProps).contains("Condition=\"Exists('$(MSBuildThisFileDirectory)gen_define.props')\""));
    if (expected.isEmpty())
        QVERIFY(props.contains("  <PropertyGroup>\n  </PropertyGroup>"));
    // Nothing left over from replacing the files.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// A missing header counts as success: an earlier gen_define.props keeps its bytes and only the
// directory file is written.
void tst_CSharpProps::missingHeaderWritesDirectoryPropsOnly()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString defineProps = dir.filePath(QStringLiteral("gen_define.props"));
    const QByteArray previous = "<previous/>";
    QVERIFY(writeFile(defineProps, previous));

    QVERIFY(generateCSharpProps(dir.filePath(QStringLiteral("gen_define.h")), dir.path()));

    QCOMPARE(readAll(defineProps), previous);
    QCOMPARE(xmlProblems(dir.filePath(QStringLiteral("Directory.Build.props"))), QString());
}

void tst_CSharpProps::unwritableFolderFails()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString headerPath = dir.filePath(QStringLiteral("gen_define.h"));
    // The header is valid, so the failure can come only from the output folder.
    QVERIFY(writeFile(headerPath, "#define A 1\n"));
    // A folder below a regular file cannot be created, also not by root.
    QVERIFY(!generateCSharpProps(headerPath, headerPath + QStringLiteral("/out")));
}

QTEST_GUILESS_MAIN(tst_CSharpProps)
#include "tst_csharpprops.moc"
